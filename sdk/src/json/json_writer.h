#pragma once
// A small streaming JSON writer: one root object, opened by the constructor
// and closed by the destructor; members go to the stream as they are added.
// Nested objects and arrays are scope objects.
//
//     std::ostringstream out;
//     { JsonWriter w(out, true); w.write("id", "x"); w.write("first", 6); }
//     out.str() == R"({"id":"x","first":6})"
//
// Keys are escaped like values and control bytes without a short escape are
// written as \u00XX, so the text is always valid JSON. Bytes of 128 and above
// pass unchanged (UTF-8 stays UTF-8).

#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::details {

class JsonWriter {
public:
    class JsonObject {
    public:
        JsonObject(JsonWriter& writer, const std::string& key);
        ~JsonObject();
        JsonObject(const JsonObject&) = delete;
        JsonObject& operator=(const JsonObject&) = delete;

    private:
        JsonWriter& writer_;
    };

    class JsonArray {
    public:
        JsonArray(JsonWriter& writer, const std::string& key);
        ~JsonArray();
        JsonArray(const JsonArray&) = delete;
        JsonArray& operator=(const JsonArray&) = delete;

    private:
        JsonWriter& writer_;
    };

    // Compact: no line break and no indentation at all.
    JsonWriter(std::ostream& stream, bool compact);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void write(const std::string& key, const std::string& value);
    void write(const std::string& key, const char* value);
    void write(const std::string& key, int value);
    void write(const std::string& key, bool value);
    // write<int>(key, value) for callers that name the type; other numbers
    // are refused at compile time rather than silently narrowed.
    template <typename Number>
    void write(const std::string& key, const Number& value)
    {
        static_assert(std::is_same_v<Number, int>, "JsonWriter writes int numbers only");
        write(key, static_cast<int>(value));
    }

    void writeIndent();
    static std::string escapeJsonString(const std::string& text);

private:
    void open(const std::string& key, char bracket);
    void close(char bracket);
    void beginElement(const std::string& key);

    std::ostream& stream_;
    bool compact_;
    // Innermost last; true for an array. Members of an object always get a
    // name part (an empty key gives ""), elements of an array never do.
    std::vector<bool> scopes_;
    std::unique_ptr<JsonObject> root_;
    bool firstElement_ = true;
    int indent_ = 0;
};

} // namespace orvane::details
