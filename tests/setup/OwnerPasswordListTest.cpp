/*
 * Checks the page that gives each company a row and a button to reset its owner password, by
 * running it on a store with a scripted engine and reading its child widgets. The helpers ask for
 * visibility relative to the page, so they also work in the first test, which does not show it.
 * The second test opens a company's sheet, lets its loading fail, rejects it and repeats the
 * round.
 */
#include "OwnerPasswordList.h"

#include "Capsule6.h"
#include "OwnerPasswordRecoverySheet.h"
#include "SheetCard.h"
#include "SheetText.h"

#include "StoreTestKit.h"

#include <QDialog>
#include <QTest>

using namespace StoreTestKit;

namespace {

QStringList rowNames(OwnerPasswordList& page)
{
    QStringList names;
    for (auto* line : page.findChildren<SheetLine*>())
        if (line->isVisibleTo(&page))
            names << line->text();
    return names;
}

QList<Capsule6*> resetButtons(OwnerPasswordList& page)
{
    // A button's place in this list is its tie to a company: index 1 below is the second row,
    // Globex.
    QList<Capsule6*> buttons;
    for (auto* b : page.findChildren<Capsule6*>())
        if (b->isVisibleTo(&page) && b->text() == "Reset Owner Password...")
            buttons << b;
    return buttons;
}

bool footerShown(OwnerPasswordList& page)
{
    for (auto* text : page.findChildren<SheetText*>())
        if (text->isVisibleTo(&page) && text->text() == OwnerPasswordList::footer)
            return true;
    return false;
}

} // namespace

class OwnerPasswordPage : public StoreTest {};

TEST_F(OwnerPasswordPage, WithoutCompaniesOnlyTheFooterShows)
{
    engine.on({"status"}, statusReply({}));
    start();
    OwnerPasswordList page(*store);
    EXPECT_TRUE(rowNames(page).isEmpty());
    EXPECT_TRUE(resetButtons(page).isEmpty());
    EXPECT_TRUE(footerShown(page));
}

TEST_F(OwnerPasswordPage, ListsEveryCompanyAndOpensAFreshSheetEachTime)
{
    QJsonObject acme = StatusFixture::company("acme");
    acme["name"] = "Acme";
    QJsonObject globex = StatusFixture::company("globex");
    globex["name"] = "Globex";
    engine.on({"status"}, statusReply({acme, globex}));
    // The error gives the sheet a settled end, the failed phase, that the test can wait for.
    engine.on({"owner-recovery-target", "globex"}, FakeEngine::Reply::error("No recovery target."));
    start();
    OwnerPasswordList page(*store);
    page.show();
    EXPECT_EQ(rowNames(page), (QStringList{"Acme", "Globex"}));
    ASSERT_EQ(resetButtons(page).size(), 2);
    EXPECT_FALSE(page.company());

    // The second round must begin at loading again; a sheet kept from the first would still say
    // failed.
    for (int round = 0; round < 2; ++round) {
        resetButtons(page)[1]->click();
        EXPECT_EQ(page.company(), "globex");
        ASSERT_TRUE(page.sheet());
        auto* sheet = page.sheet()->findChild<OwnerPasswordRecoverySheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->phase().which, OwnerPasswordRecoverySheet::Phase::Case::loading) << "round " << round;
        ASSERT_TRUE(waitFor([&] { return sheet->phase().which == OwnerPasswordRecoverySheet::Phase::Case::failed; }));
        EXPECT_EQ(sheet->card()->text(),
                  "Open a one-time password link for Globex Live. You’ll choose the new password in your browser.");
        // The pointer turns null when the dialog is deleted, so the wait below asks for more than
        // a closed window.
        QPointer<QDialog> dialog = page.sheet();
        dialog->reject();
        ASSERT_TRUE(waitFor([&] { return !dialog; }));
        EXPECT_FALSE(page.company());
    }
    EXPECT_EQ(engine.callsOf({"owner-recovery-target", "globex"}).size(), 2u);
}
