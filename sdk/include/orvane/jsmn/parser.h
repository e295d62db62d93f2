#pragma once
// Event-driven JSON reader over the jsmn tokenizer: no tree is built; the
// tokens are counted, then filled into a buffer of that size, and walked in
// document order, one event per step. jsmn is not strict: an unquoted word
// is a primitive and keys need not be strings.
// ParserSax keeps the dotted path of the value being read, for example
// root.media.page_info.has_next_page, so that a caller handles each value by
// its path.
//
//     jsmn::ParseJsonResponse reader(
//         [&](const std::string& path, const jsmn::JsonValue& value) { ... },
//         [&](const std::string& path, int start, int end) { ... });
//     if (!reader.parse(text)) ...   // not JSON, or truncated

#include <boost/function.hpp>
#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::jsmn {

// Walks the tokens of one document and raises the events below. A string
// (key or value) arrives decoded: escapes replaced, surrogate pairs joined,
// a lone surrogate as U+FFFD, invalid UTF-8 sequences left out.
class ParserBase {
public:
    ParserBase();
    virtual ~ParserBase();
    ParserBase(const ParserBase&) = delete;
    ParserBase& operator=(const ParserBase&) = delete;

    // False when the text is not one balanced JSON value (an empty text, an
    // invalid escape, a truncated or unbalanced document, nesting deeper than
    // 512 levels) or takes more than 3.3 million tokens (64 MiB of them);
    // then no event is raised. A zero byte ends the text.
    bool parse(const std::string& text);
    bool parse(const char* text, int length);
    // As parse(), but true only for an answer: one object or array with
    // nothing but JSON blanks around it. A bare scalar, text after the
    // value ("{} <html>") and text that is no JSON ("<html>...") give false
    // and no event.
    bool parseDocument(const char* text, int length);
    // Called from an object event of `outer` (ParserSax's object callback):
    // raises exactly the events that parse() of that object's own text
    // (start to end of the callback's offsets) would, offsets counted from
    // the object's "{", but walks the tokens `outer` made instead of
    // tokenising the text again. False, with no event, when `outer` is not
    // entering an object.
    bool parseNested(const ParserBase& outer);

protected:
    virtual void onStartArrayElement() = 0;
    virtual void onEndArrayElement() = 0;
    // The text is the reader's buffer: a handler may take its contents.
    virtual void onPrimitive(std::string& text) = 0;
    virtual void onString(std::string& text) = 0;
    virtual void onStartObject(int start, int end) = 0;
    virtual void onEndObject() = 0;
    virtual void onStartKey() = 0;
    virtual void onEndKey() = 0;
    virtual void onStartValue() = 0;
    virtual void onEndValue() = 0;
    virtual void onStartArray() = 0;
    virtual void onEndArray() = 0;
    // True when the string or primitive about to be raised is not wanted:
    // it is then neither decoded nor raised.
    virtual bool skipsValue() const { return false; }

private:
    // An object or array being walked: members or elements left, and where
    // in the current member the walk stands.
    struct Scope {
        bool object;
        int remaining;
        int step;
    };
    struct Tokens;   // jsmn's state and tokens
    // The tokens being walked: the text they index, the first token of
    // the walk and where the walked value starts in the text (offsets are
    // raised relative to it).
    struct Walk {
        const char* text = nullptr;
        const Tokens* tokens = nullptr;
        size_t count = 0;
        int base = 0;
        size_t entering = 0;   // the token whose event is being raised
    };
    bool tokenizeAndWalk(const char* text, int length, bool wholeDocument);
    // Walks the value at token `first` and everything inside it.
    void walk(const Walk& source, size_t first);
    bool enter(size_t index);

    std::unique_ptr<Tokens> tokens_;
    Walk walk_;   // valid while parse() or parseNested() raises events
    std::string text_;       // reused buffer for decoded strings and primitives
    std::vector<Scope> scopes_;
};

// A value as the reader hands it on: a string already decoded, a primitive
// (number, true, false, null) as written.
struct JsonValue {
    std::string text;
    bool isString = false;

    bool isNull() const;
    bool isTrue() const;
    bool isFalse() const;
};

// Keeps the path of the current value. In index mode array positions are
// part of the path (root.a[0].b); every reader of the system uses the plain
// mode (root.a.b). A document that is a bare array gives the path .root.
class ParserSax : public ParserBase {
public:
    // Path of the object, offset of its "{" and one past its "}".
    using ObjectCallback = boost::function<void(const std::string&, int, int)>;

    explicit ParserSax(bool indexMode);

    std::string key() const;
    std::string index(const std::pair<std::string, int>& entry) const;

protected:
    void onStartArrayElement() override;
    void onEndArrayElement() override;
    void onPrimitive(std::string& text) override;
    void onString(std::string& text) override;
    void onStartObject(int start, int end) override;
    void onEndObject() override;
    void onStartKey() override;
    void onEndKey() override;
    void onStartValue() override;
    void onEndValue() override;
    void onStartArray() override;
    void onEndArray() override;
    bool skipsValue() const override;

    virtual void onElement(const std::string& path, const JsonValue& value) = 0;
    // False when no value callback is set: values are then not decoded.
    virtual bool wantsValues() const { return true; }

    // The path of the current value in a buffer reused for every value.
    const std::string& currentPath() const;
    // Reports the object to `onObject` (when set) under the path it stands
    // at, then enters it.
    void startObject(const ObjectCallback& onObject, int start, int end);

private:
    void appendEntry(std::string& path, const std::pair<std::string, int>& entry) const;
    void raiseElement(std::string& text, bool isString);

    bool indexMode_;
    std::pair<std::string, int> current_{"root", -1};
    bool inKey_ = false;
    std::vector<std::pair<std::string, int>> stack_;
    // The path of the stack's entries, kept as they come and go, and its
    // length before each entry: a value's path is this plus its own part.
    std::string prefix_;
    std::vector<size_t> prefixLengths_;
    // The last path raised; while the prefix stays, only its own part is
    // replaced (a length of prefix and dot, npos after the prefix changed).
    mutable std::string path_;
    mutable size_t pathBase_ = std::string::npos;
    JsonValue value_;
};

class ParserSaxCallback : public ParserSax {
public:
    using ElementCallback = boost::function<void(const std::string&, const JsonValue&)>;

    explicit ParserSaxCallback(const ElementCallback& onElement);

protected:
    void onElement(const std::string& path, const JsonValue& value) override;
    bool wantsValues() const override;

private:
    ElementCallback onElement_;
};

// Adds the start of every object with its byte range [start, end) in the
// text, braces included, so that a caller can cut a nested object out.
class ParseJsonResponse : public ParserSaxCallback {
public:
    ParseJsonResponse(const ElementCallback& onElement, const ObjectCallback& onObject);

protected:
    void onStartObject(int start, int end) override;

private:
    ObjectCallback onObject_;
};

// As ParseJsonResponse, but a null value arrives as an empty optional and
// every other value as its text.
class ParseJsonResponseEx : public ParserSax {
public:
    using ElementCallback = boost::function<void(const std::string&, const boost::optional<std::string>&)>;

    ParseJsonResponseEx(const ElementCallback& onElement, const ObjectCallback& onObject);

protected:
    void onElement(const std::string& path, const JsonValue& value) override;
    bool wantsValues() const override;
    void onStartObject(int start, int end) override;

private:
    ElementCallback onElement_;
    ObjectCallback onObject_;
};

// true for "true" and "1", false for "false" and "0", ignoring case; none
// for any other text.
boost::optional<bool> boolValue(const std::string& text);
boost::optional<bool> boolValue(const boost::optional<std::string>& text);

} // namespace orvane::jsmn
