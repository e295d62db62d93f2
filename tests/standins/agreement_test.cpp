// Agreement::Manager without a dialog: acceptance from the settings, the
// missing agreement file, and the user's answer that tests stand in for.
#include "Agreement/Manager.h"

#include "support/qt/service_fixture.h"
#include "text/app_log_capture.h"

#include <QSignalSpy>

#include <algorithm>

using Agreement::Manager;

namespace {

// Each test clears the answer variable and builds a fresh Manager singleton for "framory" and
// "eula", then destroys it afterwards, so no answer or acceptance carries over.
class StandinsAgreement : public framory::test::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        qunsetenv("FRAMORY_AGREEMENT_ANSWER");
        Base::SafeSingletonWithArgs<Manager>::initialize(QStringLiteral("framory"), QStringLiteral("eula"));
    }
    void TearDown() override
    {
        qunsetenv("FRAMORY_AGREEMENT_ANSWER");
        destroy<Manager>();
    }

    static Manager& manager() { return *Manager::instance(); }

    static bool logged(const std::vector<std::string>& records, const std::string& text)
    {
        return std::any_of(records.begin(), records.end(),
                           [&](const std::string& r) { return r.find(text) != std::string::npos; });
    }
};

TEST_F(StandinsAgreement, KeyCarriesTheVersionAsOneCharacter)
{
    // The version is appended as the character with code 1, not as the digit.
    EXPECT_EQ(manager().agreemeentKey(), QStringLiteral("Agreement/framory_v") + QChar(1));
    QSettings().setValue(QStringLiteral("Agreement/framory_v1"), true);   // the digit is another key
    EXPECT_FALSE(manager().isAccepted());
}

TEST_F(StandinsAgreement, WithoutAnAgreementFileTheRunGoesOnAndNothingIsStored)
{
    framory::test::AppLogCapture log;
    // It is called twice: without a file, each call lets the run go on and neither stores an
    // acceptance.
    EXPECT_TRUE(manager().validate());
    EXPECT_TRUE(manager().validate());
    EXPECT_FALSE(manager().isAccepted());
    EXPECT_TRUE(logged(log.records(), "Agreement not found"));
}

TEST_F(StandinsAgreement, AcceptedBeforeNeedsNoAnswer)
{
    QSettings().setValue(manager().agreemeentKey(), true);
    // A stored acceptance is checked before the test answer, so "decline" is ignored and nothing
    // is logged.
    qputenv("FRAMORY_AGREEMENT_ANSWER", "decline");
    framory::test::AppLogCapture log;
    EXPECT_TRUE(manager().validate());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(StandinsAgreement, TheTestAnswerDeclinesOrAccepts)
{
    // Only the accepting answer emits acceptedChanged. The decline stores nothing and emits
    // nothing.
    QSignalSpy accepted(&manager(), &Manager::acceptedChanged);
    qputenv("FRAMORY_AGREEMENT_ANSWER", "decline");
    EXPECT_FALSE(manager().validate());
    EXPECT_FALSE(manager().isAccepted());
    EXPECT_EQ(accepted.count(), 0);

    qputenv("FRAMORY_AGREEMENT_ANSWER", "accept");
    EXPECT_TRUE(manager().validate());
    EXPECT_TRUE(manager().isAccepted());
    EXPECT_EQ(accepted.count(), 1);
}

} // namespace
