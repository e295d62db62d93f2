// The version file of the application folder: what counts as a version.
#include "Framory/Product.h"

#include "support/temp_dir.h"

#include <QString>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// The fallback version passed in; every rejected file content must return exactly this string.
const QString compiled = QStringLiteral("2.0.1.1055");

TEST(VersionFile, ReadsOneToFourDottedNumbersElseKeepsTheCompiledVersion)
{
    // Accepted are one to four dot-separated numbers, with surrounding whitespace and a CRLF
    // trimmed. Rejected are an empty file, five parts, an empty part, a prefix, a second line, an
    // over-long number and long trailing padding.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"2.0.9.7\n", "2.0.9.7"},
        {"  3\r\n", "3"},
        {"3.1", "3.1"},
        {"", "2.0.1.1055"},
        {"2.0.9.7.1\n", "2.0.1.1055"},
        {"2..9\n", "2.0.1.1055"},
        {"v2.1\n", "2.0.1.1055"},
        {"2.1\n3.0\n", "2.0.1.1055"},
        {"1234567890.1\n", "2.0.1.1055"},
        {"2.1                                                                                   \n", "2.0.1.1055"},
    };
    const framory::test::TempDir dir;
    const std::string path = dir.file("version");
    for (const auto& c : cases) {
        // trunc replaces the previous case's content each time; binary keeps "\r\n" exactly as
        // written.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(Framory::Product::installedVersion(QString::fromStdString(path), compiled).toStdString(), c.expected)
            << "content: " << c.content;
    }
    // A file that does not exist also yields the compiled version.
    EXPECT_EQ(Framory::Product::installedVersion(QString::fromStdString(dir.file("missing")), compiled), compiled);
}

} // namespace
