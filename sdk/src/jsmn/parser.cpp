#include "orvane/jsmn/parser.h"

#include "jsmn/jsmn_config.h"
#include "jsmn/string_decoder.h"
#include "json/nesting.h"

#include "orvane/ascii_case.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane::jsmn {

namespace {

// Answers hold about one token per ten bytes; a buffer for one per eight
// fits nearly all of them at once, and costs at most 2.5 times the text.
constexpr size_t kBytesPerTokenGuess = 8;
constexpr size_t kMinimumTokens = 64;
// jsmn closes a bracket by climbing the parents of the last token, which is
// quadratic in the depth: it is stopped every this many tokens to look at
// the depth, so a hostile text cannot get more than this far past the limit.
constexpr unsigned kTokensBetweenDepthChecks = 1024;
// The most tokens one text may take: 64 MiB of them (3.3 million), about
// 30 MB of answer text. A hostile answer of millions of tiny values
// ("[0,0,0,..." or "{},{},...") is refused rather than taking ten times its
// size.
constexpr size_t kMaxTokens = (64u << 20) / sizeof(jsmntok_t);
// The largest token buffer a thread keeps for its next reader (16 MiB, the
// guess for a text of about 6.5 MB).
constexpr size_t kMaxSpareTokens = (16u << 20) / sizeof(jsmntok_t);

// A token buffer that outlives its reader. Answers are read one after
// another by a reader made for each, and a buffer of megabytes newly mapped
// for every parse costs a page fault per page it fills.
struct TokenBuffer {
    std::unique_ptr<jsmntok_t[]> list;
    size_t capacity = 0;
};
thread_local TokenBuffer spareTokens;

} // namespace

struct ParserBase::Tokens {
    Tokens()
    {
        list = std::move(spareTokens.list);
        capacity = std::exchange(spareTokens.capacity, 0);
    }
    ~Tokens()
    {
        if (capacity > spareTokens.capacity && capacity <= kMaxSpareTokens) {
            spareTokens.list = std::move(list);
            spareTokens.capacity = capacity;
        }
    }
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;

    jsmn_parser state{};
    // jsmn fills every token it hands out, so the buffer is not cleared.
    std::unique_ptr<jsmntok_t[]> list;
    size_t capacity = 0;

    // Keeps the tokens already filled.
    void grow(size_t count)
    {
        if (count <= capacity)
            return;
        std::unique_ptr<jsmntok_t[]> larger(new jsmntok_t[count]);
        std::copy(list.get(), list.get() + state.toknext, larger.get());
        list = std::move(larger);
        capacity = count;
    }

    // Objects and arrays around a token, itself included: its parents,
    // climbed from the innermost (strings and primitives are not levels).
    int level_of(int at) const
    {
        int levels = 0;
        for (; at != -1; at = list[static_cast<size_t>(at)].parent) {
            const jsmntype_t type = list[static_cast<size_t>(at)].type;
            if (type == JSMN_OBJECT || type == JSMN_ARRAY)
                ++levels;
        }
        return levels;
    }

    // False when a token from `from` on lies deeper than the limit. Tokens
    // stand in text order, after their parents: most levels come from a
    // parent looked at just before.
    bool within_depth_limit(size_t from)
    {
        const size_t end = static_cast<size_t>(state.toknext);
        levels.resize(end - from);
        for (size_t i = from; i < end; ++i) {
            const jsmntok_t& token = list[i];
            int level = 0;
            if (token.parent >= 0)
                level = static_cast<size_t>(token.parent) >= from ? levels[static_cast<size_t>(token.parent) - from]
                                                                  : level_of(token.parent);
            if (token.type == JSMN_OBJECT || token.type == JSMN_ARRAY)
                ++level;
            if (level > json::max_nesting_depth)
                return false;
            levels[i - from] = level;
        }
        return true;
    }

    // Tokenises the whole text in one pass, growing the buffer when jsmn
    // runs out of tokens: the token count, or a jsmn error. A text nesting
    // deeper than the limit fails with JSMN_ERROR_INVAL.
    int fill(const char* text, size_t length)
    {
        jsmn_init(&state);
        size_t checked = 0;
        for (;;) {
            const size_t room = std::min(capacity, static_cast<size_t>(state.toknext) + kTokensBetweenDepthChecks);
            const int filled = jsmn_parse(&state, text, length, list.get(), static_cast<unsigned int>(room));
            if (!within_depth_limit(checked))
                return JSMN_ERROR_INVAL;
            checked = static_cast<size_t>(state.toknext);
            if (filled != JSMN_ERROR_NOMEM)
                return filled;
            // Every token takes at least one byte of the text.
            if (room == capacity) {
                if (capacity >= kMaxTokens)
                    return JSMN_ERROR_NOMEM;
                grow(std::min({capacity * 2, length + 1, kMaxTokens}));
            }
        }
    }

    std::vector<int> levels;   // of the tokens being looked at, reused
};

ParserBase::ParserBase() : tokens_(std::make_unique<Tokens>()) {}

ParserBase::~ParserBase() = default;

bool ParserBase::parse(const std::string& text)
{
    return parse(text.data(), static_cast<int>(text.size()));
}

bool ParserBase::parse(const char* text, int length)
{
    return tokenizeAndWalk(text, length, false);
}

bool ParserBase::parseDocument(const char* text, int length)
{
    return tokenizeAndWalk(text, length, true);
}

bool ParserBase::tokenizeAndWalk(const char* text, int length, bool wholeDocument)
{
    if (text == nullptr || length <= 0)
        return false;
    // A zero byte ends the text, for jsmn too.
    const char* const end = std::find(text, text + length, '\0');
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (wholeDocument) {
        const char* const first = std::find_if_not(text, end, isBlank);
        if (first == end || (*first != '{' && *first != '['))
            return false;
    }
    const size_t size = static_cast<size_t>(end - text);
    tokens_->grow(std::min(std::max(kMinimumTokens, size / kBytesPerTokenGuess), kMaxTokens));
    const int filled = tokens_->fill(text, size);
    // Only a pass with tokens finds unclosed and unbalanced brackets.
    if (filled <= 0)
        return false;
    if (wholeDocument && std::find_if_not(text + tokens_->list[0].end, end, isBlank) != end)
        return false;
    Walk source;
    source.text = text;
    source.tokens = tokens_.get();
    source.count = static_cast<size_t>(filled);
    walk(source, 0);
    return true;
}

bool ParserBase::parseNested(const ParserBase& outer)
{
    const Walk& from = outer.walk_;
    if (from.tokens == nullptr || from.entering >= from.count ||
        from.tokens->list[from.entering].type != JSMN_OBJECT)
        return false;
    const jsmntok_t* tokens = from.tokens->list.get();
    const jsmntok_t& object = tokens[from.entering];
    Walk source = from;
    source.base = object.start;
    // Only the tokens inside the object, as its own text would give: jsmn
    // is lenient, and in damaged text an object's member count can reach
    // past its closing brace. Tokens stand in text order.
    const jsmntok_t* inside = std::partition_point(tokens + from.entering, tokens + from.count,
                                                   [&object](const jsmntok_t& token) { return token.start < object.end; });
    source.count = static_cast<size_t>(inside - tokens);
    walk(source, from.entering);
    return true;
}

// Walks without recursion, so that a deeply nested document (a hostile page
// of a million "[") cannot exhaust the stack.
void ParserBase::walk(const Walk& source, size_t first)
{
    walk_ = source;
    size_t next = first;
    const auto step = [&] {
        if (next != walk_.count && enter(next))
            ++next;
    };
    scopes_.clear();
    step();
    while (!scopes_.empty()) {
        Scope& scope = scopes_.back();
        if (scope.object) {
            switch (scope.step) {
            case 0:
                if (scope.remaining == 0) {
                    scopes_.pop_back();
                    onEndObject();
                    break;
                }
                --scope.remaining;
                scope.step = 1;
                onStartKey();
                step();
                break;
            case 1:
                scope.step = 2;
                onEndKey();
                onStartValue();
                step();
                break;
            default:
                scope.step = 0;
                onEndValue();
            }
        } else if (scope.step == 0) {
            if (scope.remaining == 0) {
                scopes_.pop_back();
                onEndArray();
                continue;
            }
            --scope.remaining;
            scope.step = 1;
            onStartArrayElement();
            step();
        } else {
            scope.step = 0;
            onEndArrayElement();
        }
    }
    walk_ = Walk();
}

// Raises the event of one token; objects and arrays open a scope whose
// members the walk visits next. False for a token of no known type.
bool ParserBase::enter(size_t index)
{
    const jsmntok_t& token = walk_.tokens->list[index];
    walk_.entering = index;
    switch (token.type) {
    case JSMN_OBJECT:
        onStartObject(token.start - walk_.base, token.end - walk_.base);
        scopes_.push_back({true, token.size, 0});
        return true;
    case JSMN_ARRAY:
        onStartArray();
        scopes_.push_back({false, token.size, 0});
        return true;
    case JSMN_STRING:
        if (skipsValue())
            return true;
        decodeJsonString(walk_.text + token.start, walk_.text + token.end, text_);
        onString(text_);
        return true;
    case JSMN_PRIMITIVE:
        if (skipsValue())
            return true;
        text_.assign(walk_.text + token.start, walk_.text + token.end);
        onPrimitive(text_);
        return true;
    default:
        return false;
    }
}

bool JsonValue::isNull() const
{
    return !isString && asciiIEquals(text, "null");
}

bool JsonValue::isTrue() const
{
    return !isString && asciiIEquals(text, "true");
}

bool JsonValue::isFalse() const
{
    return !isString && asciiIEquals(text, "false");
}

ParserSax::ParserSax(bool indexMode)
    : indexMode_(indexMode)
{
    stack_.reserve(5);
    path_.reserve(20);
}

std::string ParserSax::key() const
{
    return currentPath();
}

const std::string& ParserSax::currentPath() const
{
    if (pathBase_ == std::string::npos) {
        path_.assign(prefix_);
        path_ += '.';
        pathBase_ = path_.size();
    } else {
        path_.resize(pathBase_);
    }
    appendEntry(path_, current_);
    return path_;
}

std::string ParserSax::index(const std::pair<std::string, int>& entry) const
{
    if (!indexMode_ || entry.second < 0)
        return {};
    return "[" + std::to_string(entry.second) + "]";
}

void ParserSax::appendEntry(std::string& path, const std::pair<std::string, int>& entry) const
{
    path += entry.first;
    if (indexMode_ && entry.second >= 0)
        path += index(entry);
}

// Takes the decoded text instead of copying it; the two buffers trade
// places and both keep their capacity.
void ParserSax::raiseElement(std::string& text, bool isString)
{
    value_.text.swap(text);
    value_.isString = isString;
    onElement(currentPath(), value_);
}

// A value that no callback reads is neither decoded nor raised; keys are
// always read, for the paths.
bool ParserSax::skipsValue() const
{
    return !inKey_ && !wantsValues();
}

void ParserSax::onStartArrayElement() {}

void ParserSax::onEndArrayElement()
{
    ++current_.second;
}

void ParserSax::onPrimitive(std::string& text)
{
    if (inKey_)
        current_.first += text;
    else
        raiseElement(text, false);
}

void ParserSax::onString(std::string& text)
{
    if (inKey_)
        current_.first += text;
    else
        raiseElement(text, true);
}

// Every object saves the key it stands under and gets it back at its end,
// an empty key too; otherwise the end of an object under "" would pop its
// parent's key and every later path would lose its prefix.
void ParserSax::onStartObject(int, int)
{
    prefixLengths_.push_back(prefix_.size());
    if (!stack_.empty())
        prefix_ += '.';
    appendEntry(prefix_, current_);
    pathBase_ = std::string::npos;
    stack_.push_back(current_);
}

void ParserSax::startObject(const ObjectCallback& onObject, int start, int end)
{
    if (onObject)
        onObject(currentPath(), start, end);
    ParserSax::onStartObject(start, end);
}

void ParserSax::onEndObject()
{
    if (stack_.empty())
        return;
    current_ = std::move(stack_.back());
    stack_.pop_back();
    prefix_.resize(prefixLengths_.back());
    prefixLengths_.pop_back();
    pathBase_ = std::string::npos;
}

void ParserSax::onStartKey()
{
    inKey_ = true;
    current_.first.clear();
    current_.second = -1;
}

void ParserSax::onEndKey()
{
    inKey_ = false;
}

void ParserSax::onStartValue() {}

void ParserSax::onEndValue() {}

void ParserSax::onStartArray()
{
    current_.second = 0;
}

void ParserSax::onEndArray()
{
    current_.second = -1;
}

ParserSaxCallback::ParserSaxCallback(const ElementCallback& onElement)
    : ParserSax(false), onElement_(onElement)
{
}

void ParserSaxCallback::onElement(const std::string& path, const JsonValue& value)
{
    if (onElement_)
        onElement_(path, value);
}

bool ParserSaxCallback::wantsValues() const
{
    return !onElement_.empty();
}

ParseJsonResponse::ParseJsonResponse(const ElementCallback& onElement, const ObjectCallback& onObject)
    : ParserSaxCallback(onElement), onObject_(onObject)
{
}

void ParseJsonResponse::onStartObject(int start, int end)
{
    startObject(onObject_, start, end);
}

ParseJsonResponseEx::ParseJsonResponseEx(const ElementCallback& onElement, const ObjectCallback& onObject)
    : ParserSax(false), onElement_(onElement), onObject_(onObject)
{
}

void ParseJsonResponseEx::onElement(const std::string& path, const JsonValue& value)
{
    if (!onElement_)
        return;
    if (value.isNull())
        onElement_(path, boost::none);
    else
        onElement_(path, value.text);
}

bool ParseJsonResponseEx::wantsValues() const
{
    return !onElement_.empty();
}

void ParseJsonResponseEx::onStartObject(int start, int end)
{
    startObject(onObject_, start, end);
}

boost::optional<bool> boolValue(const std::string& text)
{
    if (asciiIEquals(text, "true") || text == "1")
        return true;
    if (asciiIEquals(text, "false") || text == "0")
        return false;
    return boost::none;
}

boost::optional<bool> boolValue(const boost::optional<std::string>& text)
{
    if (!text)
        return boost::none;
    return boolValue(*text);
}

} // namespace orvane::jsmn
