import QtQuick 2.15
import orvane.view.marlo 1.0 as View

View.Main {
}
