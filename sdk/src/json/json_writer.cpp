/*
 * Streams JSON text as calls arrive, with nothing buffered. The constructor opens the root object
 * through a JsonObject. Each scope object calls open when built and close when destroyed; these
 * push and pop scopes_ and move indent_ by two. Scopes must therefore end in reverse order of
 * creation, and all of them before the writer. beginElement writes the separator, indentation and
 * key that start every value and nested scope.
 */
#include "json/json_writer.h"

namespace orvane::details {

JsonWriter::JsonObject::JsonObject(JsonWriter& writer, const std::string& key)
    : writer_(writer)
{
    writer_.open(key, '{');
}

JsonWriter::JsonObject::~JsonObject()
{
    writer_.close('}');
}

JsonWriter::JsonArray::JsonArray(JsonWriter& writer, const std::string& key)
    : writer_(writer)
{
    writer_.open(key, '[');
}

JsonWriter::JsonArray::~JsonArray()
{
    writer_.close(']');
}

JsonWriter::JsonWriter(std::ostream& stream, bool compact)
    : stream_(stream), compact_(compact)
{
    root_ = std::make_unique<JsonObject>(*this, std::string());
}

JsonWriter::~JsonWriter()
{
    // Closing the root here runs close while every member is alive; left to member destruction,
    // root_ would end after firstElement_ and indent_.
    root_.reset();
}

void JsonWriter::write(const std::string& key, const std::string& value)
{
    beginElement(key);
    stream_ << '"' << escapeJsonString(value) << '"';
}

void JsonWriter::write(const std::string& key, const char* value)
{
    write(key, std::string(value));
}

void JsonWriter::write(const std::string& key, int value)
{
    beginElement(key);
    stream_ << value;
}

void JsonWriter::write(const std::string& key, bool value)
{
    beginElement(key);
    stream_ << (value ? "true" : "false");
}

void JsonWriter::writeIndent()
{
    if (!compact_)
        stream_ << std::string(static_cast<size_t>(indent_), ' ');
}

std::string JsonWriter::escapeJsonString(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
        case '\b': escaped += "\\b"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\f': escaped += "\\f"; break;
        case '\r': escaped += "\\r"; break;
        case '"': escaped += "\\\""; break;
        case '/': escaped += "\\/"; break;
        case '\\': escaped += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                escaped += "\\u00";
                escaped += hex[(c >> 4) & 0xF];
                escaped += hex[c & 0xF];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

void JsonWriter::beginElement(const std::string& key)
{
    // No comma goes before the first member of a scope. open sets this flag and close clears it,
    // so a sibling after a nested scope gets one.
    if (firstElement_)
        firstElement_ = false;
    else
        stream_ << (compact_ ? "," : ",\n");
    writeIndent();
    // scopes_ is empty only for the root, which takes no name; inside an object every member gets
    // a key, even an empty one.
    const bool inObject = !scopes_.empty() && !scopes_.back();
    if (inObject)
        stream_ << '"' << escapeJsonString(key) << "\":";
}

void JsonWriter::open(const std::string& key, char bracket)
{
    const bool named = !scopes_.empty() && !scopes_.back();
    beginElement(key);
    if (named && !compact_) {
        stream_ << '\n';
        writeIndent();
    }
    stream_ << bracket;
    if (!compact_)
        stream_ << '\n';
    scopes_.push_back(bracket == '[');
    indent_ += 2;
    firstElement_ = true;
}

void JsonWriter::close(char bracket)
{
    // Popping and unindenting before writeIndent puts the closing bracket at the parent's
    // indentation.
    scopes_.pop_back();
    indent_ -= 2;
    if (!compact_)
        stream_ << '\n';
    writeIndent();
    stream_ << bracket;
    firstElement_ = false;
}

} // namespace orvane::details
