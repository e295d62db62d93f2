// The product family's variant of the main view's product part.
import orvane.view.apputils 1.0 as AppUtils

AppUtils.MainCommon {
}
