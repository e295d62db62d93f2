#pragma once
// What a streaming reader reads: a text of its own, or an object that
// another reader is entering. For the object, the other reader's tokens are
// walked again instead of the object's text being tokenised a second time;
// the events, and so the records read, are the same (ParserBase::
// parseNested).
//
//     [&reader, text](const std::string& path, int start, int end) {
//         readPost(StreamSource(reader, text + start, end - start), post, false, false);
//     }
#include "orvane/instagram/descriptions.h"
#include "orvane/jsmn/parser.h"

#include <vector>

namespace orvane::instagram {

class StreamSource {
public:
    StreamSource(const char* text, int length) : text_(text), length_(length) {}
    // The object `outer` is entering, whose own text is [text, text + length).
    StreamSource(const jsmn::ParserBase& outer, const char* text, int length)
        : text_(text), length_(length), outer_(&outer)
    {
    }

    // The text the reader's offsets count from.
    const char* text() const { return text_; }

    // An own text must be one whole object or array (ParserBase::
    // parseDocument): a page that is no JSON is no answer.
    bool run(jsmn::ParserBase& reader) const
    {
        return outer_ ? reader.parseNested(*outer_) : reader.parseDocument(text_, length_);
    }

private:
    const char* text_;
    int length_;
    const jsmn::ParserBase* outer_ = nullptr;
};

// True for "{}" with JSON blanks inside: an item that names nothing, left
// out without a record being read (a hostile page lists a million).
inline bool isEmptyObject(const char* text, int length)
{
    for (int i = 1; i + 1 < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            return false;
    return length >= 2;
}

// The streaming readers, on either kind of source.
bool readPostStream(const StreamSource& source, InstagramElementDescription& post, bool keepExisting,
                    bool thumbnailFromDisplay);
bool readUserStream(const StreamSource& source, UserDescription& user,
                    std::vector<InstagramElementDescription>& posts);
bool readPageInfoStream(const StreamSource& source, PageInfoDescription& pageInfo);
bool readPlaceStream(const StreamSource& source, PlaceDescription& place);
bool readTagStream(const StreamSource& source, TagDescription& tag);

} // namespace orvane::instagram
