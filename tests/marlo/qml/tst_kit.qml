// The design kit: every component instantiates without a warning, the theme's
// sizes, the message dialog, the gradient and the date field.
import QtQuick 2.15
import QtTest 1.15
import orvane.gui 1.0 as Gui
import orvane.gui.marlo 1.0 as Marlo
import orvane.gui.marlo.singletones 1.0 as Marlo

Item {
    id: window
    width: 950
    height: 640

    TestCase {
        name: "MarloKit"
        when: windowShown

        function test_theme_sizes() {
            var theme = Qt.createQmlObject('import orvane.gui.marlo 1.0; Theme {}', window)
            var m = theme.textMetrics
            compare([m.h0PixelSize, m.h1PixelSize, m.h2PixelSize, m.h3PixelSize, m.h4PixelSize, m.h5PixelSize],
                    [28, 18, 14, 12, 14, 10])
            compare(m.titlePixelSize, 11)
            compare(m.smallerPixelSize, 5)
            // The toolkit's Theme serves the kit's roles through "themeContext".
            verify(Gui.Theme.palette.lightGrayBaseColor !== undefined)
            verify(Qt.colorEqual(Gui.Theme.palette.redColor, "#FC461E"))
            compare(Gui.Theme.palette.linkColor, Gui.Theme.palette.primaryColor)
            theme.destroy()
        }

        function test_gradient_ends_at_37_percent_at_the_minimum_size() {
            var gradient = Qt.createQmlObject('import orvane.gui.marlo 1.0; BackgroundGradient {'
                + ' windowWidth: 950; windowHeight: 640; availableWidth: 1920; availableHeight: 1080 }', window)
            fuzzyCompare(gradient.gradientEnd, 0.37, 1e-9)
            gradient.windowWidth = 1920
            gradient.windowHeight = 1080
            compare(gradient.gradientEnd, 1)
            gradient.destroy()
        }

        function test_date_typing_data() {
            return [
                { tag: "5", keys: "5", text: "05." },
                { tag: "1", keys: "1", text: "1" },
                { tag: "12", keys: "12", text: "12." },
                { tag: "12.3", keys: "12.3", text: "12.03.20" },
                { tag: "12.0 then 3", keys: "12.03", text: "12.03.20" },
                { tag: "two-digit year", keys: "12.0324", text: "12.03.2024", valid: true },
                { tag: "typed year", keys: "12.03.2024", text: "12.03.2024", valid: true },
                { tag: "full", keys: "31.12.2024", text: "31.12.2024", valid: true },
                { tag: "too long", keys: "31.12.20245", text: "31.12.2024", valid: true },
                { tag: "no such day", keys: "31.02.2024", text: "31.02.2024", valid: false },
            ]
        }
        function test_date_typing(data) {
            var field = Qt.createQmlObject('import orvane.gui.marlo 1.0; DateTextField {}', window)
            field.forceActiveFocus()
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys.charAt(i))
            compare(field.text, data.text)
            if (data.valid !== undefined)
                compare(field.valid, data.valid)
            // Deleting adds nothing back.
            if (data.text === "05.") {
                keyClick(Qt.Key_Backspace)
                compare(field.text, "05")
            }
            field.destroy()
        }

        function test_tooltip_width_and_flip() {
            var tooltip = Qt.createQmlObject('import orvane.gui.marlo 1.0; Tooltip {}', window)
            var shortWidth = tooltip.labelWidthFor("Close")
            verify(shortWidth > 0 && shortWidth < 320)
            var longText = "word ".repeat(100)
            compare(tooltip.labelWidthFor(longText), 320)
            var twoLines = tooltip.labelWidthFor("a\nmuch longer line")
            verify(twoLines > tooltip.labelWidthFor("a") && twoLines < 320)

            var nearBottom = Qt.createQmlObject('import QtQuick 2.15; Rectangle { x: 400; y: 610; width: 40; height: 20 }',
                                                window)
            tooltip.show("Near the bottom", nearBottom)
            verify(tooltip.above)
            compare(tooltip.y, 610 - tooltip.height - 9)
            var nearTop = Qt.createQmlObject('import QtQuick 2.15; Rectangle { x: 400; y: 10; width: 40; height: 20 }',
                                             window)
            tooltip.show("Near the top", nearTop)
            verify(!tooltip.above)
            compare(tooltip.y, 39)
            compare(tooltip.x, 420 - tooltip.width / 2)
            tooltip.show("", nearBottom) // nothing
            compare(tooltip.text, "Near the top")
            tryCompare(tooltip, "opacity", 1, 2000)
            tooltip.destroy()
            nearBottom.destroy()
            nearTop.destroy()
        }

        // The tile's picture: a coloured image, a round one (roundImage) or
        // the item of imageComponent, at the margins; imageWidth and
        // imageHeight size each, -1 keeps the natural size.
        function test_block_button_pictures() {
            var button = Qt.createQmlObject('import orvane.gui.marlo 1.0; BlockButton {'
                + ' imageSource: "qrc:/image/user.png"; imageMargins: 10 }', window)
            verify(button.imageItem)
            verify(button.imageItem.color !== undefined)
            compare(button.imageItem.animationEnabled, undefined)
            var at = button.imageItem.mapToItem(button, 0, 0)
            compare([at.x, at.y], [10, 10])
            tryVerify(function() { return button.imageItem.width > 0 })
            var natural = button.imageItem.width

            button.roundImage = true
            compare(button.imageItem.animationEnabled, true)
            button.imageWidth = 24
            button.imageHeight = 24
            compare([button.imageItem.width, button.imageItem.height], [24, 24])

            button.imageComponent = Qt.createQmlObject('import QtQuick 2.15; Component {'
                + ' Rectangle { objectName: "custom"; implicitWidth: 10; implicitHeight: 12; color: "red" } }', window)
            compare(button.imageItem.objectName, "custom")
            compare([button.imageItem.width, button.imageItem.height], [24, 24])
            button.imageWidth = -1
            button.imageHeight = -1
            compare([button.imageItem.width, button.imageItem.height], [10, 12])

            button.imageComponent = null
            button.roundImage = false
            compare(button.imageItem.animationEnabled, undefined)
            tryCompare(button.imageItem, "width", natural)
            button.destroy()
        }

        // The frame blurs the given part of an item behind it, and makes no
        // effect at all without one.
        function test_modal_window_blurs_what_lies_behind() {
            var behind = Qt.createQmlObject('import QtQuick 2.15; Rectangle { width: 300; height: 200; color: "green" }',
                                            window)
            var modal = Qt.createQmlObject('import orvane.gui.marlo 1.0; ModalWindow { width: 200; height: 100 }', window)
            var blur = findChild(modal, "blur")
            verify(blur)
            compare(blur.item, null)
            modal.blurSourceItem = behind
            modal.blurSourceRect = Qt.rect(50, 40, 200, 100)
            verify(blur.item)
            compare(blur.item.source.sourceItem, behind)
            compare(blur.item.source.sourceRect, Qt.rect(50, 40, 200, 100))
            compare([blur.item.width, blur.item.height], [200, 100])
            modal.blurSourceItem = null
            compare(blur.item, null)
            modal.destroy()
            behind.destroy()
        }

        function test_every_component_instantiates_data() {
            return [
                "PrimaryButton { text: 'OK' }", "SecondaryButton {}", "CriticalButton {}", "TransparentButton {}",
                "RoundedButton {}", "IconButton { iconSource: 'qrc:/image/cross.png' }", "Checkbox {}", "Switch {}",
                "Slider {}", "TextField {}", "DateTextField {}", "Label { text: 'x' }", "Spinner {}",
                "StateHandler { contentState: StateHandler.LoadingState }", "Menu {}", "TextFieldMenu {}",
                "BackgroundGradient {}", "Tooltip {}", "ComboBox { model: ['a', 'b'] }", "FlickableContent {}",
                "ScrollBar {}", "Badge {}", "NumberBadge { number: 1200 }", "LinkButton { text: 'x' }",
                "TextButton { text: 'x' }", "SuccessIndicator {}", "TooltipIcon {}", "UserButton {}", "ModalWindow {}",
                "BlockButton { text: 'x'; imageSource: 'qrc:/image/user.png' }", "NewsList {}",
                "Advertisement {}", "ControlPanel { viewModel: null }", "ControlPanelPopup {}",
                "MenuItem { text: 'x' }", "MenuSeparator {}",
                "TitledSlider { targetValue: 1 }", "NewsStoriesView { slidesModel: [] }",
                "ShadowButton { text: 'x' }", "IconRoundButton {}", "RadioButton { text: 'x'; description: 'y' }",
                "TitledSwitch { title: 'x' }", "TitledComboBox { title: 'x' }", "TitledRadioButtonGroup { title: 'x' }",
                "TextFieldButton { buttonText: 'x' }", "SearchBox { text: 'x' }", "DropdownButton { model: ['a'] }",
                "DatePicker {}", "Popup {}", "InfoPopup { description: 'x' }", "ErrorPopup { description: 'x' }",
                "TabButton { text: 'x' }", "SideBar { tabsModel: [{ title: 'a' }] }", "TabLink { text: 'x' }",
                "TabsBar { tabsModel: [{ title: 'a' }, { title: 'b' }] }", "Settings {}",
                "ActionBadge { title: 'x'; buttonText: 'y' }", "AccountSettings { serviceName: 'x' }",
                "Onboarding { stepTexts: [{ stepText: 'Step 1%1Welcome' }] }", "OnboardingStep { description: 'x' }",
            ].map(function(source) { return { tag: source, source: source } })
        }
        function test_every_component_instantiates(data) {
            var item = Qt.createQmlObject("import orvane.gui.marlo 1.0; " + data.source, window)
            verify(item)
            wait(0)
            item.destroy()
        }
    }
}
