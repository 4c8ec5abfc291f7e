/*
 * Checks the clipboard and the two settings that choose how coding agents are opened. The
 * clipboard test writes and reads back through one object. The settings test stores a raw value,
 * asks CodingAgentApps for the usable one and removes the key again, so that no value is left for
 * whatever runs next.
 */
#include "CodingAgentApps.h"
#include "QtClipboard.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(QtClipboard, PutsPlainTextInPlaceOfWhatWasThere)
{
    QtClipboard clipboard;
    clipboard.putPlainText("older");
    const QString brief = "Fix the studio & then = «é» \n second line";
    clipboard.putPlainText(brief);
    EXPECT_EQ(clipboard.plainText(), brief);
    clipboard.putPlainText("");
    EXPECT_EQ(clipboard.plainText(), "");
}

struct SettingCase {
    // An invalid QVariant stands for a key that is not stored at all, which is a different case
    // from a stored empty string.
    QVariant stored;
    QString expected;
};

TEST(CodingAgentApps, SettingsWithDefaults)
{
    QSettings settings;
    // A usable scheme is trimmed and put in lower case; one with a blank or with "://" falls back
    // to the default as a whole.
    const SettingCase schemes[] = {
        {QVariant(), "claude"},
        {"Claude-Dev", "claude-dev"},
        {" web+agent ", "web+agent"},
        {"bad scheme", "claude"},
        {"claude://", "claude"},
        {"", "claude"},
    };
    for (const SettingCase& c : schemes) {
        if (c.stored.isValid())
            settings.setValue(CodingAgentApps::claudeSchemeKey, c.stored);
        else
            settings.remove(CodingAgentApps::claudeSchemeKey);
        EXPECT_EQ(CodingAgentApps::claudeScheme(), c.expected) << c.stored.toString().toStdString();
    }
    settings.remove(CodingAgentApps::claudeSchemeKey);

    // The ending is added only where it is missing, and case is kept. A slash makes the id
    // unusable, even when a proper file name follows it.
    const SettingCase ids[] = {
        {QVariant(), "com.openai.codex.desktop"},
        {"org.example.Codex", "org.example.Codex.desktop"},
        {"codex.desktop", "codex.desktop"},
        {"../evil", "com.openai.codex.desktop"},
        {"vendor/codex.desktop", "com.openai.codex.desktop"},
        {" ", "com.openai.codex.desktop"},
    };
    for (const SettingCase& c : ids) {
        if (c.stored.isValid())
            settings.setValue(CodingAgentApps::codexDesktopIdKey, c.stored);
        else
            settings.remove(CodingAgentApps::codexDesktopIdKey);
        EXPECT_EQ(CodingAgentApps::codexDesktopId(), c.expected) << c.stored.toString().toStdString();
    }
    settings.remove(CodingAgentApps::codexDesktopIdKey);
}

}
