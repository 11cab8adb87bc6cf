#include "platform/Prompts.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

TEST(Prompts, FiltersAreTurnedIntoQtForm) {
    const QStringList f = orv::qtFilters(QStringLiteral("Bases Access (*.mdb)|*.mdb|Tous|*.a;*.b"));
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], QStringLiteral("Bases Access (*.mdb) (*.mdb)"));
    EXPECT_EQ(f[1], QStringLiteral("Tous (*.a *.b)"));
}

TEST(Prompts, ScriptedServiceRecordsAndAnswers) {
    orvtest::PromptGuard guard;
    guard->messageAnswers.push_back(orv::MsgResult::No);
    EXPECT_EQ(orv::MsgBox(QStringLiteral("Question ?"), orv::MsgButtons::YesNo), orv::MsgResult::No);
    // With the script empty the default button answers.
    EXPECT_EQ(orv::MsgBox(QStringLiteral("Encore ?"), orv::MsgButtons::YesNo, orv::MsgIcon::None, {}, 1),
              orv::MsgResult::No);
    ASSERT_EQ(guard->messages().size(), 2u);
    EXPECT_EQ(guard->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(guard->lastMessage(), QStringLiteral("Encore ?"));
}
