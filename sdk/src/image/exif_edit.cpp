/*
 * Edits the EXIF block of a JPEG. A loaded file is kept as its segment layout. The setters build
 * tags in an EXIF set that starts empty with the object and is never filled from the loaded file.
 * Writing attaches that set to the layout and saves the whole image. Setting a tag again replaces
 * the earlier value, and writing before any successful load yields no bytes.
 */
#include "orvane/image/exif_edit.h"

#include "orvane/atomic_file.h"
#include "image/jpeg_segments.h"
#include "orvane/errors.h"

#include "orvane/encoding.h"
#include <boost/shared_ptr.hpp>
#include <boost/throw_exception.hpp>

#include <libexif/exif-data.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace orvane::image {

namespace {

// "UNICODE" and a NUL: the character code of a UserComment in UTF-16.
const unsigned char unicodeCode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

// A new entry of format UNDEFINED with a zeroed buffer of `size` bytes, held by
// the IFD. An entry of the same tag is replaced: libexif refuses to add a
// second one.
ExifEntry* createTag(ExifData* exif, ExifIfd ifd, ExifTag tag, std::size_t size)
{
    ExifContent* content = exif->ifd[ifd];
    if (ExifEntry* existing = exif_content_get_entry(content, tag))
        exif_content_remove_entry(content, existing);

    // The data buffer comes from the entry's own allocator, the one the entry later frees it with.
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = mem ? exif_entry_new_mem(mem) : nullptr;
    // A zero size leaves data null, so setArtist("") makes an empty ASCII tag.
    void* buffer = entry && size ? exif_mem_alloc(mem, static_cast<ExifLong>(size)) : nullptr;
    if (!entry || (size && !buffer)) {
        exif_entry_unref(entry);
        exif_mem_unref(mem);
        BOOST_THROW_EXCEPTION(errors::bad_alloc() << boost::errinfo_api_function("exif_mem_alloc"));
    }
    entry->data = static_cast<unsigned char*>(buffer);
    entry->size = static_cast<unsigned int>(size);
    entry->tag = tag;
    // For the one-byte formats used here, the component count equals the byte count.
    entry->components = size;
    entry->format = EXIF_FORMAT_UNDEFINED;
    exif_content_add_entry(content, entry);
    // exif_content_add_entry reports nothing, so success is checked by looking the tag up again.
    const bool added = exif_content_get_entry(content, tag) == entry;
    exif_mem_unref(mem);
    // The returned pointer stays valid only while the IFD keeps the entry. Setting the same tag
    // again removes it.
    exif_entry_unref(entry);   // the IFD holds the entry from here on
    if (!added)
        BOOST_THROW_EXCEPTION(errors::bad_alloc() << boost::errinfo_api_function("exif_content_add_entry"));
    return entry;
}

// A complete layout starts with SOI and holds the picture (SOS).
bool holdsPicture(const JPEGData& jpeg)
{
    if (!jpeg.segment_count || jpeg.segments[0].marker != JPEG_SEGMENT_SOI)
        return false;
    for (unsigned int i = 0; i < jpeg.segment_count; ++i)
        if (jpeg.segments[i].marker == JPEG_SEGMENT_SOS)
            return true;
    return false;
}

} // namespace

class ExifEdit::Impl {
public:
    Impl() : exif(exif_data_new(), exif_data_unref)
    {
        if (!exif)
            BOOST_THROW_EXCEPTION(errors::bad_alloc() << boost::errinfo_api_function("exif_data_new"));
    }

    void setAscii(ExifIfd ifd, ExifTag tag, const std::string& text)
    {
        ExifEntry* entry = createTag(exif.get(), ifd, tag, text.size());
        // The text is stored without a NUL terminator: "Ann" gives three bytes.
        entry->format = EXIF_FORMAT_ASCII;
        if (!text.empty())
            std::memcpy(entry->data, text.data(), text.size());
    }

    // The Windows XP tags: UTF-16 little-endian without terminator.
    ExifEntry* setXpValue(ExifTag tag, const std::string& text)
    {
        // A character outside the BMP, such as U+1F600, gives two units and so four bytes.
        const std::u16string units = orvane::experimental::utf8_to_utf16(text);
        ExifEntry* entry = createTag(exif.get(), EXIF_IFD_0, tag, 2 * units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            // Low byte first, then high byte.
            entry->data[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
            entry->data[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
        }
        return entry;
    }

    boost::shared_ptr<JPEGData> jpeg;
    boost::shared_ptr<ExifData> exif;
};

ExifEdit::ExifEdit() : impl_(std::make_unique<Impl>()) {}

ExifEdit::~ExifEdit() = default;

void ExifEdit::loadJpeg(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the size. A file that did not open gives
    // -1.
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < 0)
        throw std::runtime_error("Invalid file");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("Invalid file");
    // An empty file loads nothing and leaves any earlier layout in place.
    if (!bytes.empty())
        loadJpeg(bytes.data(), bytes.size());
}

void ExifEdit::loadJpeg(const unsigned char* bytes, std::size_t count)
{
    // Reset first, so a failed load leaves no layout and writeJpeg returns nothing.
    impl_->jpeg.reset();
    boost::shared_ptr<JPEGData> loaded(jpeg_data_new(), jpeg_data_unref);
    if (!loaded)
        BOOST_THROW_EXCEPTION(errors::bad_alloc() << boost::errinfo_api_function("jpeg_data_new"));
    // Bytes that do not follow the layout would be lost on writing: refuse
    // the file rather than write it back cut short.
    const bool whole = count <= UINT_MAX && jpeg_data_load_data(loaded.get(), bytes, static_cast<unsigned int>(count));
    if (!whole || !holdsPicture(*loaded))
        throw std::runtime_error("Can't load jpeg");
    impl_->jpeg = loaded;
}

std::vector<unsigned char> ExifEdit::writeJpeg()
{
    if (!impl_->jpeg)
        return {};
    // The set is attached on each write, so setters called after an earlier write still reach the
    // file.
    jpeg_data_set_exif_data(impl_->jpeg.get(), impl_->exif.get());
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    jpeg_data_save_data(impl_->jpeg.get(), &buffer, &size);
    // The saved buffer belongs to the caller and is released with free.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owner(buffer, &std::free);
    return buffer ? std::vector<unsigned char>(buffer, buffer + size) : std::vector<unsigned char>();
}

bool ExifEdit::writeJpeg(const std::string& path)
{
    const std::vector<unsigned char> bytes = writeJpeg();
    // False when nothing is loaded, when saving gave no bytes, or when the file write fails.
    return !bytes.empty() && writeFileAtomically(path, bytes.data(), bytes.size());
}

void ExifEdit::setArtist(const std::string& text)
{
    impl_->setAscii(EXIF_IFD_0, EXIF_TAG_ARTIST, text);
}

void ExifEdit::setImageDescription(const std::string& text)
{
    impl_->setAscii(EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, text);
}

// "UNICODE", NUL, then UTF-16 big-endian: the block is written in Motorola
// byte order, which readers apply to the text.
void ExifEdit::setComment(const std::string& text)
{
    const std::u16string units = orvane::experimental::utf8_to_utf16(text);
    // "Hi" gives 8 bytes of character code plus 4 of text, 12 in all.
    ExifEntry* entry = createTag(impl_->exif.get(), EXIF_IFD_EXIF, EXIF_TAG_USER_COMMENT,
                                 sizeof unicodeCode + 2 * units.size());
    std::memcpy(entry->data, unicodeCode, sizeof unicodeCode);
    unsigned char* out = entry->data + sizeof unicodeCode;
    for (char16_t unit : units) {
        *out++ = static_cast<unsigned char>(unit >> 8);
        *out++ = static_cast<unsigned char>(unit & 0xFF);
    }
}

void ExifEdit::setXpAuthor(const std::string& text)
{
    // Author and keywords are stored as BYTE. The XP comment keeps UNDEFINED from createTag.
    impl_->setXpValue(EXIF_TAG_XP_AUTHOR, text)->format = EXIF_FORMAT_BYTE;
}

void ExifEdit::setXpComment(const std::string& text)
{
    impl_->setXpValue(EXIF_TAG_XP_COMMENT, text);
}

void ExifEdit::setXPKeywords(const std::string& text)
{
    impl_->setXpValue(EXIF_TAG_XP_KEYWORDS, text)->format = EXIF_FORMAT_BYTE;
}

} // namespace orvane::image
