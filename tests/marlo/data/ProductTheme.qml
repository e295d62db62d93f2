// A product theme over the kit's, as a product registers it: the slideshow
// product's primary colour; FRAMORY_PROBE_DARK gives a dark palette.
import QtQuick 2.15
import orvane.gui.marlo 1.0 as Marlo

Marlo.Theme {
    palette: Marlo.Palette {
        primaryColor: "#CF222A"
        baseColor: probeDark ? "#1E1E1E" : "#FFFFFF"
        lightBaseColor: probeDark ? "#2A2A2A" : "#FFFFFF"
        windowColor: probeDark ? "#202020" : "#EFEFEF"
        textColor: probeDark ? "#EDEDED" : "#1D1D1F"
    }
}
