#pragma once
// Writes descriptive text into a JPEG's EXIF block. The editor does not edit
// the photo's EXIF: it builds a fresh block holding only the tags set through
// it, which replaces the file's EXIF APP1 segment (or goes right after SOI
// when there is none). Every other segment is written back byte for byte.
//
//     ExifEdit edit;
//     edit.loadJpeg(path);
//     edit.setArtist(author); ... edit.setXPKeywords(hashtags);
//     edit.writeJpeg(path);

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvane::image {

class ExifEdit {
public:
    ExifEdit();
    ~ExifEdit();
    ExifEdit(const ExifEdit&) = delete;
    ExifEdit& operator=(const ExifEdit&) = delete;

    // std::runtime_error "Invalid file" when the file cannot be opened. An
    // empty file loads nothing.
    void loadJpeg(const std::string& path);
    // std::runtime_error "Can't load jpeg" when the bytes are not a whole JPEG
    // segment layout (SOI … SOS): nothing is held then.
    void loadJpeg(const unsigned char* bytes, std::size_t count);

    // The loaded JPEG with the editor's EXIF block; empty when nothing is
    // loaded or the block does not fit into one segment.
    std::vector<unsigned char> writeJpeg();
    // Replaces the file at `path` with writeJpeg()'s bytes atomically; false
    // (the file untouched) when there is nothing to write or the write fails.
    bool writeJpeg(const std::string& path);

    // UTF-8 texts. Setting a tag again replaces its earlier text.
    void setArtist(const std::string& text);
    void setImageDescription(const std::string& text);
    void setComment(const std::string& text);
    void setXpAuthor(const std::string& text);
    void setXpComment(const std::string& text);
    void setXPKeywords(const std::string& text);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::image
