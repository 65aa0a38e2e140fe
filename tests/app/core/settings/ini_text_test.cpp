/*
 * Tests the INI reader and writer on two levels. Whole texts are parsed into entries keyed
 * "section/key", whose values stay in their raw written form; iniValue and iniWritten then turn a
 * raw value into a QVariant and back. The tests cover refusal of text that is not INI, the size
 * limit, and exchange with QSettings in both directions, since files written by either side must
 * be readable by the other.
 */
#include "app/core/settings/ini_text.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(IniText, ReadsSectionsKeysAndCommentsAsQSettingsWritesAndPeopleEditThem)
{
    // The input mixes a UTF-8 byte order mark, a CRLF ending and LF endings, none of which may
    // leak into a key or value. A key ahead of the first section gets no prefix. The second
    // [window] continues the first, so lastX=7 replaces -5 instead of adding an entry, and the
    // list keeps its quotes because values are not decoded at this level.
    const auto entries = parseIniText("\xEF\xBB\xBF; written by hand\r\n"
                                      "top=1\n"
                                      "\n"
                                      "[window]\n"
                                      "  rememberPosition = true \n"
                                      "# another comment\n"
                                      "lastX=-5\n"
                                      "[interfaces]\n"
                                      "counted=eth0, \"a,b\"\n"
                                      "[window]\n"
                                      "lastX=7\n");
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (IniEntries{{"top", "1"},
                                    {"window/rememberPosition", "true"},
                                    {"window/lastX", "7"},
                                    {"interfaces/counted", "eth0, \"a,b\""}}));
    EXPECT_EQ(parseIniText(iniText(*entries)), entries);
    // Empty text is a valid file without entries, which is different from the std::nullopt given
    // for refused text.
    EXPECT_EQ(parseIniText(""), IniEntries{});
}

struct NotIniCase
{
    // Becomes part of the test's name, where GoogleTest accepts just letters, digits and
    // underscores and needs each name to be unique.
    const char* name;
    QByteArray text;
};

class NotIniText : public ::testing::TestWithParam<NotIniCase>
{
};

TEST_P(NotIniText, IsRefused)
{
    EXPECT_EQ(parseIniText(GetParam().text), std::nullopt);
}

// One faulty line refuses the whole text, even after good lines as in LineWithoutEquals.
// NulInAValue passes its length, 18, because a QByteArray built from a plain literal would stop at
// the NUL: 8 bytes for the section, 7 for lastX=1, the NUL and two newlines.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotIniText,
    ::testing::Values(NotIniCase{"LineWithoutEquals", "[window]\nrememberPosition=true\nstray words\n"},
                      NotIniCase{"NoKey", "[window]\n=true\n"},
                      NotIniCase{"UnclosedSection", "[window\nrememberPosition=true\n"},
                      NotIniCase{"EmptySection", "[]\nrememberPosition=true\n"},
                      NotIniCase{"NulBytes", QByteArray(64, '\0')},
                      NotIniCase{"NulInAValue", QByteArray("[window]\nlastX=1\0\n", 18)},
                      NotIniCase{"ControlCharacter", "[window]\nlastX=\x1b[1m\n"},
                      NotIniCase{"NotUtf8", "[window]\nlastX=\xff\xfe\n"},
                      NotIniCase{"RandomBytes", QByteArray::fromHex("8f3ac1e2907b5d04ffa61c3e77d9b2")},
                      NotIniCase{"LargerThanTheLimit",
                                 "[notes]\ntext=" + QByteArray(kIniTextLimit, 'n') + '\n'}),
    [](const ::testing::TestParamInfo<NotIniCase>& info) { return std::string(info.param.name); });

TEST(IniText, TakesTextUpToTheLimit)
{
    const QByteArray prefix = "[notes]\ntext=";
    // The prefix, the filler and the final newline add up to exactly kIniTextLimit bytes, so the
    // limit itself is still accepted.
    const auto entries = parseIniText(prefix + QByteArray(kIniTextLimit - prefix.size() - 1, 'n') + '\n');
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u);
}

TEST(IniText, SettingAKeyReplacesItsValueOrAddsItAfterTheOthers)
{
    IniEntries entries{{"window/lastX", "1"}};
    setIniEntry(entries, "window/lastX", "2");
    setIniEntry(entries, "extra/new", "3");
    EXPECT_EQ(entries, (IniEntries{{"window/lastX", "2"}, {"extra/new", "3"}}));
    ASSERT_NE(findIniEntry(entries, "extra/new"), nullptr);
    EXPECT_EQ(*findIniEntry(entries, "extra/new"), "3");
    // A lookup needs the full key; the section part "extra" alone does not match "extra/new".
    EXPECT_EQ(findIniEntry(entries, "extra"), nullptr);
}

// Each text puts a different strain on the written form: padding, separators, quotes, backslashes,
// a leading @, control characters and non-ASCII letters. The literal with \x01 is split because a
// hex escape takes every hex digit that follows, and would swallow the "af" of "after".
const QVariantList kValues{true,
                           false,
                           -1280,
                           QString(),
                           QStringLiteral("eth0"),
                           QStringLiteral(" padded "),
                           QStringLiteral("a,b;c=d"),
                           QStringLiteral("quote \" and back\\slash"),
                           QStringLiteral("@at the start"),
                           QStringLiteral("line\nbreak\x01"
                                          "after"),
                           QStringLiteral("veth\u00e9 \u4e2d"),
                           QStringList{QStringLiteral("eth0"), QStringLiteral("wlan0")},
                           QStringList{QStringLiteral("a,b"), QStringLiteral(" c"), QStringLiteral("@d")}};

// The text form of what QSettings gives back: INI files hold no types.
QVariant asRead(const QVariant& value)
{
    // A stored true is expected back as "true" and -1280 as "-1280", while a list keeps its type,
    // since the written form still shows that it is one.
    return value.typeId() == QMetaType::QStringList ? value : QVariant(value.toString());
}

TEST(IniValue, ReadsBackWhatIsWritten)
{
    for (const QVariant& value : kValues)
        EXPECT_EQ(iniValue(iniWritten(value)), asRead(value)) << iniWritten(value).toStdString();
}

TEST(IniValue, ReadsWhatQSettingsWritesAndQSettingsReadsWhatItWrites)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("values.conf"));
    {
        // The inner scope matters: QSettings writes its pending changes when it is destroyed, and
        // the file is read right after.
        QSettings theirs(path, QSettings::IniFormat);
        for (qsizetype i = 0; i < kValues.size(); ++i)
            theirs.setValue(QStringLiteral("values/v%1").arg(i), kValues[i]);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = parseIniText(file.readAll());
    ASSERT_TRUE(entries);
    IniEntries ours;
    for (qsizetype i = 0; i < kValues.size(); ++i) {
        const QByteArray key = "values/v" + QByteArray::number(i);
        const QByteArray* written = findIniEntry(*entries, key);
        ASSERT_NE(written, nullptr) << key.toStdString();
        EXPECT_EQ(iniValue(*written), asRead(kValues[i])) << written->toStdString();
        setIniEntry(ours, key, iniWritten(kValues[i]));
    }

    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(iniText(ours));
    // Closing flushes the buffered bytes, so that the QSettings below reads the complete text.
    file.close();
    const QSettings theirs(path, QSettings::IniFormat);
    EXPECT_EQ(theirs.status(), QSettings::NoError);
    for (qsizetype i = 0; i < kValues.size(); ++i)
        EXPECT_EQ(theirs.value(QStringLiteral("values/v%1").arg(i)), asRead(kValues[i])) << i;
}

TEST(IniValue, ReadsEscapesAndAnEmptyList)
{
    // \x41 is A in hexadecimal and \102 is B in octal, while the unknown \q is dropped whole. The
    // plain space at the end is trimmed, but the tab stays because it was written as an escape.
    EXPECT_EQ(iniValue("\\x41\\102\\t\\q "), QVariant(QStringLiteral("AB\t")));
    EXPECT_EQ(iniValue("@Invalid()"), QVariant());
    // A leading @ marks a special form such as @Invalid(), so text that really starts with @ is
    // written with two.
    EXPECT_EQ(iniValue("@@x"), QVariant(QStringLiteral("@x")));
    // Spaces around an unquoted item are trimmed; those inside quotes belong to the item, hence
    // "two " keeps its last one.
    EXPECT_EQ(iniValue("  one ,  \"two \" "),
              QVariant(QStringList{QStringLiteral("one"), QStringLiteral("two ")}));
}

} // namespace
} // namespace pellora
