#pragma once
// Gui::UnicodeFontConverter: restyles the Latin letters of a text with the
// styled letters of the Mathematical Alphanumeric Symbols block (bold,
// italic, script, sans-serif, ...), and reads back the family, style and
// weight that all letters of a styled text share. Works on code points.
#include <QObject>
#include <QString>

namespace Gui {

class UnicodeFontConverter : public QObject {
    Q_OBJECT
    Q_PROPERTY(FontFamily fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(Weight weight READ weight WRITE setWeight NOTIFY weightChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isSupported READ isSupported NOTIFY isSupportedChanged)
public:
    enum FontFamily { Serif = 0, SansSerif = 1 };
    Q_ENUM(FontFamily)
    enum Style : int { NormalStyle = 0, CursiveStyle = 1, ItalicStyle = 2 };
    Q_ENUM(Style)
    enum Weight { NormalWeight = 0, BoldWeight = 1 };
    Q_ENUM(Weight)

    explicit UnicodeFontConverter(QObject* parent = nullptr);

    FontFamily fontFamily() const { return fontFamily_; }
    Style style() const { return style_; }
    Weight weight() const { return weight_; }
    QString text() const { return text_; }
    // Whether the text holds a letter the converter can restyle.
    bool isSupported() const { return isSupported_; }

    // Each restyles every letter's one attribute and keeps the other two.
    void setFontFamily(FontFamily family);
    void setStyle(Style style);
    void setWeight(Weight weight);
    // Stores the text as it is and derives the attributes its letters share.
    void setText(const QString& text);

signals:
    void fontFamilyChanged();
    void styleChanged();
    void weightChanged();
    void textChanged();
    // A restyling request was handled, whether or not the text changed.
    void textFontChanged();
    void isSupportedChanged();

private:
    struct Attributes;
    using Rule = void (*)(Attributes&, int value);

    static char32_t unicodeLetterBase(char32_t c);
    static int unicodeToSequinceNumber(char32_t c, char32_t base);
    void changeTextFont(Rule rule, int value);
    static void changeTextFontFamily(Attributes& attributes, int family);
    static void changeTextStyle(Attributes& attributes, int style);
    static void changeTextWeight(Attributes& attributes, int weight);
    void textWasReplaced();
    void checkSupport();
    void updateFont();

    QString text_;
    FontFamily fontFamily_ = Serif;
    Style style_ = NormalStyle;
    Weight weight_ = NormalWeight;
    bool isSupported_ = false;
};

} // namespace Gui
