// xmlNestingWithin: the element levels counted as a parser meets them, and
// the documents refused because a parser could meet more than the count.
#include "orvane/xml_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `levels` nested <e> elements around `inner`.
std::string nested(std::size_t levels, const std::string& inner = "")
{
    // Opening and closing tags are built separately and joined around inner, so nested(2, "x")
    // gives <e><e>x</e></e>.
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        open += "<e>";
        close += "</e>";
    }
    return open + inner + close;
}

// within is the result expected from xmlNestingWithin for document.
struct NestingCase {
    const char* name;
    std::string document;
    bool within;
};

// gtest prints a case by its name in failure output.
void PrintTo(const NestingCase& c, std::ostream* out)
{
    *out << c.name;
}

class XmlNesting : public testing::TestWithParam<NestingCase> {};

TEST_P(XmlNesting, CountsLevelsAsTheParserReadsThem)
{
    EXPECT_EQ(orvane::xmlNestingWithin(GetParam().document), GetParam().within);
}

// 100 levels, past the 64 that pass, hidden inside constructs whose content must not count.
const std::string kDeepInside = nested(100);

// 64 levels pass and 65 do not. Text inside comments, CDATA, instructions, attribute values and
// plain entities counts for nothing, and closing tags with no opener take nothing back. Documents
// a parser could read as deeper are refused: entities holding markup or references, markup
// reachable inside the document type declaration, an unterminated declaration, UTF-16 text, and
// the declared encodings UTF-7 and IBM037. Declared Latin-1 and UTF-8 with a byte order mark are
// read.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlNesting,
    testing::Values(
        NestingCase{"SixtyFourLevels", nested(64), true},
        NestingCase{"SixtyFiveLevels", nested(65), false},
        NestingCase{"HundredThousandLevels", nested(100000), false},
        NestingCase{"ManySiblingsAndEmptyElements", "<r>" + std::string(5000, 'x') + [] {
            // 3000 sibling elements, each closed or empty, never go past two levels.
            std::string siblings;
            for (int i = 0; i < 1000; ++i)
                siblings += "<a x='1'/><b></b><c />";
            return siblings;
        }() + "</r>", true},
        NestingCase{"AttributeValuesHoldingTagText", nested(63, "<a x='/>' y=\"<b>\">t</a>"), true},
        NestingCase{"AttributeValueEndingInSlashStillOpens", nested(64, "<a x='/'>t</a>"), false},
        NestingCase{"CommentsCdataAndInstructionsHoldNoElements",
                    "<?xml version=\"1.0\"?>" + nested(64, "<!--" + kDeepInside + "--><![CDATA[" + kDeepInside +
                                                               "]]><?pi " + kDeepInside + "?>"),
                    true},
        NestingCase{"ClosesWithoutOpensCountNothingBack", "</e></e></e>" + nested(65), false},
        NestingCase{"UnterminatedConstructsAreLeftToTheParser", nested(3, "<!-- " + kDeepInside), true},
        NestingCase{"DocumentTypeWithPlainEntities",
                    "<!DOCTYPE r SYSTEM \"a>b\" [<!ENTITY t \"text\"><!-- c --><!ELEMENT r ANY> %p;]>" + nested(64),
                    true},
        NestingCase{"EntityCarryingMarkup", "<!DOCTYPE r [<!ENTITY t \"<e><e>\">]><r>&t;</r>", false},
        NestingCase{"EntityCarryingReferences",
                    "<!DOCTYPE r [<!ENTITY a \"x\"><!ENTITY b \"&a;&a;\">]><r>&b;</r>", false},
        NestingCase{"EntityCarryingACharacterReferenceToMarkup",
                    "<!DOCTYPE r [<!ENTITY t '&#60;e>'>]><r>&t;</r>", false},
        // A parser that ends the subset at the first "]" reads the rest as
        // content: none of it may be an element.
        NestingCase{"ElementsInsideTheSubset", "<!DOCTYPE r [ ]" + kDeepInside + "]><r/>", false},
        NestingCase{"MarkupInASubsetComment", "<!DOCTYPE r [<!-- ]>" + kDeepInside + " -->]><r/>", false},
        NestingCase{"MarkupInTheExternalIdentifier", "<!DOCTYPE r SYSTEM \">" + kDeepInside + "\"><r/>", false},
        NestingCase{"UnterminatedDocumentType", "<!DOCTYPE r [<!ENTITY a \"]>" + kDeepInside, false},
        NestingCase{"Utf16Text", std::string("<\0e\0>\0", 6), false},
        NestingCase{"DeclaredLatin1", "<?xml version='1.0' encoding='ISO-8859-1'?>" + nested(64), true},
        NestingCase{"DeclaredUtf8WithMark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding = \"UTF-8\"?><r/>", true},
        NestingCase{"DeclaredUtf7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r+AD4-", false},
        NestingCase{"DeclaredEbcdic", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r/>", false}),
    [](const testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

} // namespace
