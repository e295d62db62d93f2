// The checkpoint page's choices: which content object counts, which choices
// are kept, and bad pages giving an empty list.
#include "orvane/instagram/challenge_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::instagram;

namespace {

// The content goes under entry_data.Challenge[0].extraData.content, so it can be an array of
// elements or a single object.
std::string challengePage(const std::string& content)
{
    return R"(<script type="text/javascript">window._sharedData = {"entry_data":{"Challenge":[{"extraData":)"
           R"({"content":)" +
           content + "}}]}};</script>";
}

// Flattens the choices to "label=value;" in order, so {A,a},{B,b} gives "A=a;B=b;" and a missing
// label shows as "=v;".
std::string labels(const std::vector<ChallengeChoice>& choices)
{
    std::string text;
    for (const ChallengeChoice& choice : choices)
        text += choice.label + "=" + choice.value + ";";
    return text;
}

} // namespace

// The first content element that has choices is the one used. A choice is kept only when its value
// is present, not empty and not null, and a numeric value is kept as its text. Key names match in
// any letter case, only a value object's own label is read, and the parent key only has to end in
// "fields". Empty, truncated or unrelated pages all give an empty list.
TEST(ChallengeReaders, ChoicesOfPages)
{
    // This is a valid JSON array nested 1,000 levels deep, and its row expects no choices.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    struct Row {
        const char* what;
        std::string page;
        const char* choices;
    };
    const std::vector<Row> rows = {
        {"first element without fields, second with two",
         challengePage(R"([{"__typename":"Text"},{"fields":[{"values":[{"label":"SMS","value":"0"},)"
              R"({"label":"Mail","value":"1"}]}]}])"),
         "SMS=0;Mail=1;"},
        {"only the first element with choices",
         challengePage(R"([{"fields":[{"values":[{"label":"A","value":"a"}]}]},{"fields":[{"values":[{"label":"B","value":"b"}]}]}])"),
         "A=a;"},
        {"a single content object", challengePage(R"({"fields":[{"values":[{"label":"Only","value":"x"}]}]})"), "Only=x;"},
        {"numeric value 0", challengePage(R"([{"fields":[{"values":[{"label":"N","value":0}]}]}])"), "N=0;"},
        {"no value, empty value, null value left out; no label kept",
         challengePage(R"([{"fields":[{"values":[{"label":"A"},{"label":"B","value":""},{"label":"C","value":null},)"
              R"({"value":"v"}]}]}])"),
         "=v;"},
        {"keys in capitals", challengePage(R"([{"fields":[{"values":[{"LABEL":"Up","VALUE":"u"}]}]}])"), "Up=u;"},
        {"nested label not read",
         challengePage(R"([{"fields":[{"values":[{"value":"1","inner":{"label":"deep"}}]}]}])"), "=1;"},
        {"parent key ending in fields",
         challengePage(R"([{"formfields":[{"values":[{"label":"L","value":"2"}]}]}])"), "L=2;"},
        {"empty text", "", ""},
        {"no shared data", "<html><body>challenge</body></html>", ""},
        {"truncated JSON", challengePage(R"([{"fields":[{"values":[{"label":"A","value":"a"})"), ""},
        {"no challenge", R"(<script>window._sharedData = {"config":{}};</script>)", ""},
        {"1,000-deep nesting", challengePage(deep), ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(labels(processChallengeHtml(row.page)), row.choices) << row.what;
}

// parseChallengeContent takes a pointer and an int length, and it keeps the element's __typename
// along with its choices.
TEST(ChallengeReaders, ContentObjectKeepsItsTypeName)
{
    const std::string content = R"({"__typename":"SelectForm","fields":[{"values":[{"label":"A","value":"a"}]}]})";
    const ChallengeElement element = parseChallengeContent(content.data(), static_cast<int>(content.size()));
    EXPECT_EQ(element.typeName, "SelectForm");
    EXPECT_EQ(labels(element.choices), "A=a;");
    // When a key is repeated, the later value wins, so the label is "y", not "x".
    const std::string choice = R"({"label":"x","value":"1","label":"y"})";
    EXPECT_EQ(parseChallengeChoice(choice.data(), static_cast<int>(choice.size())).label, "y");
}
