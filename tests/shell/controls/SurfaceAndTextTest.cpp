// The memory bitmap, the colour static and status panel texts, the MRU combo, the picture box and
// the application fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

#include <cstring>

#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BitmapDC.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ControlStateKit.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/HistoryCombo.h"
#include "shell/controls/PanelStatic.h"
#include "shell/controls/PicBox.h"

// ---- CBitmapDC ----------------------------------------------------------------------------------

TEST(BitmapDC, NewSurfaceIsWhiteEverywhere)
{
    // An odd width shows that rows are packed without padding: m_pBits steps 37 words per row,
    // while GetPitch counts bytes, 37 * 4 = 148.
    CBitmapDC dc(37, 11);
    ASSERT_TRUE(dc.IsValid());
    EXPECT_EQ(dc.GetPitch(), 37 * 4);
    // The mask drops the top byte, so the check covers colour only and holds whatever that byte
    // contains.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(dc.m_pBits[y * 37 + x] & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;
}

// Two colour orders meet here. GetPixel, SetPixel and the fills take a COLORREF (0x00BBGGRR),
// while m_pBits, GetPixelRGB and SetPixelRGB use 0x00RRGGBB. Mixing them up swaps red and blue
// without any error.
TEST(BitmapDC, PixelsAreBlueGreenRedInMemoryAndRRGGBBAsWords)
{
    CBitmapDC dc(4, 3);
    dc.FillSolidRect(0, 0, 1, 1, RGB(0x12, 0x34, 0x56));  // COLORREF 0x563412
    // Reading the words as bytes assumes a little-endian machine: the word 0x00123456 lies in
    // memory as 56 34 12.
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(dc.m_pBits);
    EXPECT_EQ(pBytes[0], 0x56);  // blue
    EXPECT_EQ(pBytes[1], 0x34);  // green
    EXPECT_EQ(pBytes[2], 0x12);  // red
    EXPECT_EQ(dc.GetPixelRGB(0, 0), 0x00123456u);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0x12, 0x34, 0x56));

    // Rows are top-down: row 2 starts two pitches in.
    dc.m_pBits[2 * 4 + 3] = 0x00ABCDEF;  // a direct write with a clear top byte
    EXPECT_EQ(dc.GetPixelRGB(3, 2), 0x00ABCDEFu);
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(0xAB, 0xCD, 0xEF));
    // and it shows as that colour when the surface is copied out.
    EXPECT_EQ(QColor(dc.CopyImage().pixel(3, 2)), QColor(0xAB, 0xCD, 0xEF));

    // Red is 0x0000FF as a COLORREF, and SetPixel must turn it into the word 0x00FF0000.
    dc.SetPixel(1, 1, RGB(255, 0, 0));
    EXPECT_EQ(dc.m_pBits[1 * 4 + 1] & 0x00FFFFFFu, 0x00FF0000u);
    // The same number 0x0000FF means blue here, because SetPixelRGB takes the word order; GetPixel
    // then reports it as the COLORREF 0xFF0000.
    dc.SetPixelRGB(2, 1, 0x0000FF);
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0, 0, 255));
}

TEST(BitmapDC, OutsideTheSurfaceReadsInvalidAndWritesNothing)
{
    CBitmapDC dc(2, 2);
    // The error value has its top byte set, so it differs from a white pixel, which reads as
    // 0x00FFFFFF. Column 2 is already outside a surface of width 2.
    EXPECT_EQ(dc.GetPixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dc.GetPixel(2, 0), 0xFFFFFFFFu);
    // GetPixelRGB returns 0 outside the surface, the same value as black, so a caller can't tell
    // the two apart from the result.
    EXPECT_EQ(dc.GetPixelRGB(0, 5), 0u);
    dc.SetPixel(5, 5, 0);
    // The surface starts white and the stray write was black, so a write that landed on one of the
    // four pixels would show.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dc.m_pBits[i] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(BitmapDC, EmptyOrHugeSizeGivesAnInvalidSurface)
{
    // Zero, negative and very large sizes must end the same way. The last one would need 100000 *
    // 100000 * 4 bytes, about 40 GB, which also overflows 32-bit size arithmetic.
    for (QSize s : {QSize(0, 10), QSize(-5, 4), QSize(100000, 100000)}) {
        CBitmapDC dc(s.width(), s.height());
        EXPECT_FALSE(dc.IsValid());
        dc.FillSolidRect(0, 0, 5, 5, 0);  // harmless
        EXPECT_EQ(dc.GetPixel(0, 0), 0xFFFFFFFFu);
    }
}

TEST(BitmapDC, FillsFramesLinesAndText)
{
    CBitmapDC dc(40, 30);
    dc.FillSolidRect(QRect(0, 0, 40, 30), 0x262525);
    // The frame rectangle starts at 2,2 and is 10 x 8, so it covers x 2 to 11 and y 2 to 9. Pixel
    // 11,9 is its last corner, and 5,5 lies inside, where the fill must survive.
    dc.FrameRect(QRect(2, 2, 10, 8), 0x0000FF);
    EXPECT_EQ(dc.GetPixel(2, 2), 0x0000FFu);
    EXPECT_EQ(dc.GetPixel(11, 9), 0x0000FFu);
    EXPECT_EQ(dc.GetPixel(5, 5), 0x262525u);

    // A line stops short of its end point, as on the desktop.
    dc.SetPen(0x00FF00);
    dc.MoveTo(0, 20);
    dc.LineTo(10, 20);
    EXPECT_EQ(dc.GetPixel(0, 20), 0x00FF00u);
    EXPECT_EQ(dc.GetPixel(9, 20), 0x00FF00u);
    EXPECT_EQ(dc.GetPixel(10, 20), 0x262525u);

    // A negative height gives the character size, here 14 pixels, and 700 is bold, which makes
    // solid white pixels inside the strokes likely.
    dc.SelectFont(CApplicationFont::MakeFont(QStringLiteral("Segoe UI"), -14, 700));
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkOpaque(false);
    dc.TextOut(14, 0, QStringLiteral("W"));
    // Only fully white pixels count; blended edge pixels do not. The low limit of 5 keeps the
    // check independent of the exact glyph shape, and the frame and line drawn earlier are not
    // white.
    int nWhite = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 14; x < 30; ++x)
            nWhite += dc.GetPixel(x, y) == 0xFFFFFF ? 1 : 0;
    EXPECT_GT(nWhite, 5);
    // Opaque text fills its cell with the background colour first.
    dc.SetBkOpaque(true);
    dc.SetBkColor(0xFF0000);
    dc.TextOut(30, 12, QStringLiteral("i"));
    // The point given to TextOut is the top left corner of the cell, a spot the letter leaves
    // uncovered, so it shows the background colour (blue as a COLORREF).
    EXPECT_EQ(dc.GetPixel(30, 12), 0xFF0000u);
}

TEST(BitmapDC, ReferenceDevicePixelRatioIsCarriedOver)
{
    // Only the reference's ratio matters here: its 10 x 10 size is not taken over. A 30 x 20
    // surface at ratio 2 holds 60 x 40 image pixels.
    QImage reference(10, 10, QImage::Format_RGB32);
    reference.setDevicePixelRatio(2.0);
    CBitmapDC dc(30, 20, &reference);
    ASSERT_TRUE(dc.IsValid());
    EXPECT_EQ(dc.GetWidth(), 30);
    EXPECT_EQ(dc.GetPixelWidth(), 60);
    EXPECT_EQ(dc.GetPixelHeight(), 40);
    dc.FillSolidRect(0, 0, 1, 1, 0);  // one logical pixel is 2 x 2 image pixels
    // Drawing calls use logical coordinates but GetPixel uses image pixels. The 1 x 1 fill
    // therefore covers 0,0 to 1,1, and 2,2 is the first pixel still white.
    EXPECT_EQ(dc.GetPixel(1, 1), 0u);
    EXPECT_EQ(dc.GetPixel(2, 2), 0xFFFFFFu);
}

// ---- CColorStatic -------------------------------------------------------------------------------

TEST(ColorStatic, LongPathIsShortenedToHeadTildeAndTail)
{
    CColorStatic label;
    label.m_nFontHeight = -12;
    label.resize(150, 20);
    const QString strPath = QStringLiteral("/home/venue/Karaoke Songs/Some Artist/Some Title (Live).mp3");
    label.SetText(strPath, true);
    // The shortened form is the first three characters, a tilde and as much of the end as fits the
    // given width. Keeping the end leaves the song title readable.
    const QString strShown = label.DisplayText(150);
    ASSERT_TRUE(strShown.startsWith(QStringLiteral("/ho~")));
    // Skips the four characters of "/ho~" to leave only the tail.
    const QString strTail = strShown.mid(4);
    EXPECT_TRUE(strPath.endsWith(strTail));
    // The width must be measured with the label's own font; other metrics would make both limits
    // below meaningless.
    QFontMetrics fm(label.MakeFont());
    EXPECT_LE(fm.horizontalAdvance(strShown), 150);
    // One more character of the tail would no longer fit.
    const QString strLonger = strPath.right(strTail.size() + 1);
    // Together with the upper limit above, this proves that the tail is the longest one that fits,
    // not merely a short enough one.
    EXPECT_GT(fm.horizontalAdvance(QStringLiteral("/ho~") + strLonger), 150);
    // Without shortening, or when it fits, the text stays as it is.
    label.SetText(strPath, false);
    EXPECT_EQ(label.DisplayText(150), strPath);
    label.SetText(QStringLiteral("short"), true);
    EXPECT_EQ(label.DisplayText(150), QStringLiteral("short"));
    // The stored length follows the latest text: "short" has 5 characters.
    EXPECT_EQ(label.m_nTextLength, 5);
}

TEST(ColorStatic, TextRunsRoundOnTimerTicks)
{
    // The flag gives the direction: false moves the first character to the end, true moves the
    // last one to the front. An empty string stays empty.
    EXPECT_EQ(RotateTextByOne(QStringLiteral("abcd"), false), QStringLiteral("bcda"));
    EXPECT_EQ(RotateTextByOne(QStringLiteral("abcd"), true), QStringLiteral("dabc"));
    EXPECT_EQ(RotateTextByOne(QString(), false), QString());
    CColorStatic label;
    label.SetText(QStringLiteral("xyz"));
    label.RotateText();
    EXPECT_EQ(label.GetText(), QStringLiteral("yzx"));
    // A backward step undoes a forward one: "xyz" became "yzx" and now returns to "xyz".
    label.m_bRotateBackwards = true;
    label.RotateText();
    EXPECT_EQ(label.GetText(), QStringLiteral("xyz"));
}

TEST(ColorStatic, UnusableFontShowsNoText)
{
    CColorStatic label;
    label.resize(80, 20);
    label.m_bOwnBackground = true;
    // Height 0 stands for a font that can't be used. Painting must still fill the background but
    // leave out the text, so all 80 * 20 = 1600 pixels have the background colour.
    label.m_nFontHeight = 0;
    label.SetText(QStringLiteral("WWWW"));
    QImage img = ctltest::RenderInState(&label, ctltest::EState::Normal);
    EXPECT_EQ(ctltest::CountColor(img, img.rect(), 0x262525), 80 * 20);
}

// ---- CPanelStatic -------------------------------------------------------------------------------

TEST(PanelStatic, StateWordsForTheRemoteClients)
{
    // Each row gives a lamp index, its state and the word expected for it. The words are per lamp:
    // state 0 is "off" for most lamps but "stereo" for lamp 3, and state 1 has a different word on
    // several of them.
    struct Case {
        int nLamp;
        int nState;
        const char* szWord;
    } cases[] = {
        {0, 0, "off"}, {0, 1, "on"},     {1, 0, "off"},  {1, 1, "picture"}, {1, 2, "video"},  {1, 3, "webcam"},
        {2, 1, "on"},  {3, 0, "stereo"}, {3, 1, "left"}, {3, 2, "right"},   {3, 3, "track1"}, {3, 4, "track2"},
        {4, 0, "off"}, {4, 1, "one"},    {4, 2, "all"},  {5, 0, "off"},     {5, 1, "on"},
    };
    CPanelStatic panel;
    for (const Case& c : cases) {
        // The trace number packs both values: 34 in a failure message means lamp 3, state 4.
        SCOPED_TRACE(c.nLamp * 10 + c.nState);
        // One panel serves all rows and earlier lamps keep their last state, so a word must depend
        // on its own lamp alone.
        panel.m_nLamp[c.nLamp] = c.nState;
        EXPECT_EQ(panel.GetStateText(c.nLamp), QString::fromLatin1(c.szWord));
    }
    // Recording has its own field and index instead of an m_nLamp entry. Both 1 and 2 read as
    // "on"; only 0 is "off".
    for (int nRec : {0, 1, 2}) {
        panel.m_nRecording = nRec;
        EXPECT_EQ(panel.GetStateText(CPanelStatic::kStateRecording), QString::fromLatin1(nRec ? "on" : "off"));
    }
}

TEST(PanelStatic, LampLabels)
{
    // Labels come from a separate mapping, not from the state words in capitals: lamp 3 in state 4
    // is labelled "OFF", while its state word is "track2".
    EXPECT_EQ(CPanelStatic::LampLabel(1, 3), QStringLiteral("WEC"));
    EXPECT_EQ(CPanelStatic::LampLabel(3, 4), QStringLiteral("OFF"));
    EXPECT_EQ(CPanelStatic::LampLabel(4, 1), QStringLiteral("ONE"));
    EXPECT_EQ(CPanelStatic::LampLabel(0, 2), QString());  // no such state: nothing drawn
    EXPECT_EQ(CPanelStatic::LampLabel(7, 0), QString());
}

TEST(PanelStatic, ElapsedAndRemainingTimes)
{
    // Times are in seconds. For 75 of 200, 125 remain, shown as "-2:05". Past the end (205 of 200)
    // the elapsed time runs on while the remaining time stops at zero and keeps its minus sign.
    struct Case {
        int nElapsed, nDuration;
        const char* szElapsed;
        const char* szRemaining;
    } cases[] = {
        {0, 0, "0:00", "-0:00"},     {75, 200, "1:15", "-2:05"},     {200, 200, "3:20", "-0:00"},
        {205, 200, "3:25", "-0:00"}, {3599, 3600, "59:59", "-0:01"},
    };
    CPanelStatic panel;
    for (const Case& c : cases) {
        panel.m_nElapsed = c.nElapsed;
        panel.m_nDuration = c.nDuration;
        EXPECT_EQ(panel.ElapsedText(), QString::fromLatin1(c.szElapsed));
        EXPECT_EQ(panel.RemainingText(), QString::fromLatin1(c.szRemaining));
    }
}

TEST(PanelStatic, BannerDefaultsPadsAndRuns)
{
    CPanelStatic panel;
    // The width is set first, because the banner's length is checked against it below.
    panel.resize(300, 60);
    // An empty text selects the built-in greeting. m_bBannerSet stays false to tell it from a text
    // somebody set, yet the banner still runs.
    panel.SetWelcomeText(QString());
    EXPECT_FALSE(panel.m_bBannerSet);
    EXPECT_TRUE(panel.GetWelcomeText().startsWith(QStringLiteral("WELCOME TO ZEMO SING ALONG")));
    EXPECT_TRUE(panel.IsBannerRunning());
    QFontMetrics fm(panel.MakeFont());
    // The text is padded to at least the panel's width, so the running banner leaves no gap.
    EXPECT_GE(fm.horizontalAdvance(panel.GetWelcomeText()), 300);
    EXPECT_EQ(panel.m_nBannerLength, panel.GetWelcomeText().size());
    const QString strBefore = panel.GetWelcomeText();
    // Calling the handler directly gives exactly one step: Qt timers fire only while events are
    // processed, and nothing here processes them.
    panel.OnBannerTimer();
    // One tick moves the first character to the end, so the length stays the same.
    EXPECT_EQ(panel.GetWelcomeText(), strBefore.mid(1) + strBefore.left(1));
    EXPECT_EQ(panel.m_nTick, 1);

    panel.SetWelcomeText(QStringLiteral("Tonight: open stage"));
    EXPECT_TRUE(panel.m_bBannerSet);
    // The space after the last word is the start of the padding.
    EXPECT_TRUE(panel.GetWelcomeText().startsWith(QStringLiteral("Tonight: open stage ")));
    // An empty mode text falls back to "Stop", so the mode field is not left blank.
    panel.SetModeText(QString());
    EXPECT_EQ(panel.GetModeText(), QStringLiteral("Stop"));
    panel.SetModeText(QStringLiteral("Play"));
    EXPECT_EQ(panel.GetModeText(), QStringLiteral("Play"));
}

TEST(PanelStatic, BannerTimerTicksEveryHalfSecond)
{
    CPanelStatic panel;
    panel.resize(200, 60);
    panel.SetWelcomeText(QStringLiteral("Hello"));
    const QString strBefore = panel.GetWelcomeText();
    // qWaitFor processes events, which lets the real timer fire, even though the panel is never
    // shown. It returns at the first tick seen; ten seconds is only the ceiling for a slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.m_nTick >= 1; }, 10000));
    EXPECT_NE(panel.GetWelcomeText(), strBefore);
}

// ---- CHistoryCombo ------------------------------------------------------------------------------

TEST(HistoryCombo, NewestFirstNoDuplicatesCapacityTen)
{
    CHistoryCombo combo;
    // The return value is the entry's index. Spaces at both ends are removed before the text is
    // stored or compared.
    EXPECT_EQ(combo.AddString(QStringLiteral("  alpha  ")), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("alpha"));
    combo.AddString(QStringLiteral("beta"));
    // Duplicates are matched without regard to case. The old entry goes and the new spelling takes
    // the top place, so the count stays at 2.
    EXPECT_EQ(combo.AddString(QStringLiteral("ALPHA")), 0);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("ALPHA"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("beta"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // A text of spaces is empty once trimmed: it is refused with -1 and the list stays unchanged.
    EXPECT_EQ(combo.AddString(QStringLiteral("   ")), -1);
    EXPECT_EQ(combo.count(), 2);

    CHistoryCombo full;
    // One more than the capacity: the eleventh entry pushes out the oldest, leaving 11 down to 2.
    for (int i = 1; i <= 11; ++i)
        full.AddString(QStringLiteral("entry %1").arg(i));
    ASSERT_EQ(full.count(), 10);
    EXPECT_EQ(full.itemText(0), QStringLiteral("entry 11"));
    EXPECT_EQ(full.itemText(9), QStringLiteral("entry 2"));  // entry 1 dropped
}

TEST(HistoryCombo, CompletesTypingButNotAfterBackspaceOrDelete)
{
    CHistoryCombo combo;
    combo.AddString(QStringLiteral("Queen"));
    combo.AddString(QStringLiteral("Abba Gold"));
    // AddString also selects the new entry, so the edit field has to be emptied before typing.
    combo.setEditText(QString());
    combo.show();
    combo.activateWindow();
    // A widget gets keyboard focus only in an active window, so the wait must come before setFocus
    // and the key clicks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&combo));
    QLineEdit* pEdit = combo.lineEdit();
    pEdit->setFocus();
    QTest::keyClicks(pEdit, QStringLiteral("ab"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("Abba Gold"));
    // The completed part stays selected so that the next key replaces it: after "ab" the seven
    // characters "ba Gold" are selected and the cursor follows the typed part.
    EXPECT_EQ(pEdit->selectedText(), QStringLiteral("ba Gold"));
    // Backspace removes the completed part (the typed part keeps the entry's case) and does not
    // complete again.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(pEdit->text(), QStringLiteral("Ab"));
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(pEdit->text(), QStringLiteral("A"));
    // Typing on completes again, any case.
    QTest::keyClicks(pEdit, QStringLiteral("B"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("Abba Gold"));
    // "Queen" is in the list and would match "qu", so the unchanged text shows that the switch
    // turns completion off.
    combo.m_bAutoComplete = false;
    pEdit->clear();
    QTest::keyClicks(pEdit, QStringLiteral("qu"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("qu"));
}

TEST(HistoryCombo, StoresAndRestoresEntriesAndTheCurrentText)
{
    CHistoryCombo combo;
    combo.AddString(QStringLiteral("first"));
    combo.AddString(QStringLiteral("Grüße, 日本"));
    // This text is only in the edit field. Saving puts it into the history, which makes three
    // entries out of two.
    combo.setEditText(QStringLiteral("typed now"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(combo.Serialize(out, true));
    }
    // The count is a 16-bit number first; the current text went to the top of the history.
    ASSERT_GE(bytes.size(), 2);
    // The low byte comes first, although QDataStream writes big-endian unless told otherwise.
    EXPECT_EQ(quint8(bytes[0]), 3);
    EXPECT_EQ(quint8(bytes[1]), 0);
    EXPECT_EQ(bytes.mid(2, 4), QByteArray("\xFF\xFE\xFF\x09", 4));  // wide marker, 9 characters

    CHistoryCombo restored;
    // Loading replaces the list instead of adding to it, so "old" must be gone afterwards.
    restored.AddString(QStringLiteral("old"));
    QDataStream in(bytes);
    ASSERT_TRUE(restored.Serialize(in, false));
    ASSERT_EQ(restored.count(), 3);
    EXPECT_EQ(restored.itemText(0), QStringLiteral("typed now"));
    EXPECT_EQ(restored.itemText(1), QStringLiteral("Grüße, 日本"));
    EXPECT_EQ(restored.itemText(2), QStringLiteral("first"));
    EXPECT_EQ(restored.currentText(), QStringLiteral("typed now"));
    EXPECT_EQ(restored.currentIndex(), 0);
}

TEST(HistoryCombo, ReadsEightBitAndLongLengthStrings)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The hand-written bytes must match the stored format, which is little-endian; with Qt's
    // default order the count 2 would be read as 512.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(2);
    out << quint8(3);
    out.writeRawData("abc", 3);  // 8-bit text without the wide marker
    const QString strLong(300, QLatin1Char('z'));
    CHistoryCombo::WriteArchiveString(out, strLong);  // 0xFF 0xFFFE 0xFF then a 16-bit length
    // The current text follows the entries and is not part of the count of 2. Here it is a length
    // byte of 1 and the letter q.
    out << quint8(1);
    out.writeRawData("q", 1);  // current text, not an entry: goes into the edit field
    CHistoryCombo combo;
    QDataStream in(bytes);
    ASSERT_TRUE(combo.Serialize(in, false));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("abc"));
    EXPECT_EQ(combo.itemText(1), strLong);
    EXPECT_EQ(combo.currentText(), QStringLiteral("q"));
}

TEST(HistoryCombo, BrokenStreamLeavesTheEntriesAlone)
{
    CHistoryCombo combo;
    combo.AddString(QStringLiteral("keep"));
    // The streams break off at different points: within the 16-bit count, within a string that
    // promises 3 characters but has 2, and after a wide marker with length bytes but no
    // characters. The explicit sizes are needed because of the zero bytes, and the split literal
    // stops "ab" from being read as more hex digits.
    for (QByteArray bytes : {QByteArray("\x05", 1),
                             QByteArray("\x02\x00\x03"
                                        "ab",
                                        5),
                             QByteArray("\x01\x00\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 11)}) {
        QDataStream in(bytes);
        EXPECT_FALSE(combo.Serialize(in, false));
        // The entries may be replaced only after the whole stream has been read; clearing the list
        // earlier would lose "keep" on a failure.
        ASSERT_EQ(combo.count(), 1);
        EXPECT_EQ(combo.itemText(0), QStringLiteral("keep"));
    }
}

// ---- SPicBox ------------------------------------------------------------------------------------

TEST(PicBox, PlacementFitsLargePicturesAndCentresSmallOnes)
{
    // Large pictures shrink to fit with their proportions kept; small ones are never enlarged. In
    // the second case 100 x 400 becomes 25 x 100, and the left edge (200 - 25) / 2 = 87.5 is cut
    // to 87. A picture without area gives a null rectangle.
    struct Case {
        QSize client, picture;
        QRect expected;
    } cases[] = {
        // Twice as wide as the box and exactly as high: full width, half height, centred vertically.
        {QSize(200, 100), QSize(400, 100), QRect(0, 25, 200, 50)},
        // Taller than the box: full height, centred horizontally.
        {QSize(200, 100), QSize(100, 400), QRect(87, 0, 25, 100)},
        // Smaller: its own size in the middle.
        {QSize(200, 100), QSize(50, 20), QRect(75, 40, 50, 20)},
        {QSize(200, 100), QSize(200, 100), QRect(0, 0, 200, 100)},
        {QSize(200, 100), QSize(0, 10), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(SPicBox::PlaceRect(c.client, c.picture), c.expected);
    }
}

TEST(PicBox, DrawsTheBufferAndRefusesAShortOne)
{
    SPicBox box;
    box.resize(100, 50);
    // A 2 x 1 bottom-up picture, red and blue (0x00RRGGBB words).
    box.m_info.biWidth = 2;
    box.m_info.biHeight = 1;
    box.m_info.biBitCount = 32;
    const std::uint32_t px[2] = {0x00FF0000, 0x000000FF};
    box.m_pixels.resize(8);
    std::memcpy(box.m_pixels.data(), px, 8);
    QImage img = ctltest::RenderInState(&box, ctltest::EState::Normal);
    // Drawn at its own size in the middle: (49, 24) red, (50, 24) blue.
    EXPECT_EQ(ctltest::PixelAt(img, 49, 24), RGB(255, 0, 0));
    EXPECT_EQ(ctltest::PixelAt(img, 50, 24), RGB(0, 0, 255));

    // A width of 100 needs 400 bytes and the buffer still has 8. PictureImage answers such a
    // mismatch with a null image.
    box.m_info.biWidth = 100;  // the header now promises more pixels than the buffer has
    EXPECT_TRUE(box.PictureImage().isNull());
    box.update();
    img = box.grab().toImage();  // and painting does not read past the buffer
    EXPECT_NE(ctltest::PixelAt(img, 49, 24), RGB(255, 0, 0));
}

TEST(PicBox, BottomUpAndTopDownRows)
{
    SPicBox box;
    box.m_info.biWidth = 1;
    box.m_info.biBitCount = 32;
    const std::uint32_t px[2] = {0x00FF0000, 0x0000FF00};  // row 0 in memory red, row 1 green
    box.m_pixels.resize(8);
    std::memcpy(box.m_pixels.data(), px, 8);
    box.m_info.biHeight = 2;  // bottom-up: the first row in memory is the bottom one
    EXPECT_EQ(QColor(box.PictureImage().pixel(0, 1)), QColor(255, 0, 0));
    // Only the sign of the height changes, not the buffer. A negative height means the first row
    // in memory is the top one, so red moves from the bottom to the top.
    box.m_info.biHeight = -2;
    EXPECT_EQ(QColor(box.PictureImage().pixel(0, 0)), QColor(255, 0, 0));
}

// ---- CApplicationFont ---------------------------------------------------------------------------

TEST(ApplicationFont, NormalFontIsFourteenPixelsInTheStandInFace)
{
    CApplicationFont fonts;
    // The stored name stays the requested one, even when another installed face does the drawing.
    EXPECT_EQ(fonts.m_strFaceName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(fonts.GetNormalHeight(), -14);
    EXPECT_EQ(fonts.GetNormalFont().pixelSize(), 14);
    // QFont holds the request and QFontInfo the font actually found, so checking both shows that
    // the size is not changed on the way.
    EXPECT_EQ(QFontInfo(fonts.GetNormalFont()).pixelSize(), 14);
    // The family is checked only where that face is installed; other machines may resolve to a
    // different one.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        EXPECT_EQ(QFontInfo(fonts.GetNormalFont()).family(), QStringLiteral("Liberation Sans"));
    }
}

TEST(ApplicationFont, HeightDoesNotFollowTheDesktopFont)
{
    const QFont saved = QApplication::font();
    QFont nine = saved;
    nine.setPointSize(9);
    QApplication::setFont(nine);
    CApplicationFont fonts;
    // The saved font is put back right after construction, so later tests don't run with the
    // 9-point font.
    QApplication::setFont(saved);
    EXPECT_EQ(fonts.GetNormalFont().pixelSize(), 14);
}

TEST(ApplicationFont, NarrowFontAveragesSixPixels)
{
    CApplicationFont fonts;
    const double dNormal = QFontMetricsF(fonts.GetNormalFont()).averageCharWidth();
    const double dNarrow = QFontMetricsF(fonts.GetNarrowFont()).averageCharWidth();
    // The measured average may be one pixel off, since it depends on the face found, while
    // GetNarrowAverageWidth below must be exactly 6. The height stays at 14, so only the width is
    // reduced.
    EXPECT_NEAR(dNarrow, 6.0, 1.0);
    EXPECT_LE(dNarrow, dNormal);
    EXPECT_EQ(fonts.GetNarrowFont().pixelSize(), 14);
    EXPECT_EQ(fonts.GetNarrowAverageWidth(), 6);
}

TEST(ApplicationFont, WindowsFacesMapToInstalledOnes)
{
    const auto families = QFontDatabase::families();
    // The last name exists nowhere, so the fallback must also be an installed face.
    for (const char* sz : {"Segoe UI", "MS Sans Serif", "Times New Roman", "Courier New", "No Such Face"}) {
        const QString strFace = CApplicationFont::NearestInstalledFace(QString::fromLatin1(sz));
        EXPECT_TRUE(families.contains(strFace, Qt::CaseInsensitive)) << sz << " -> " << strFace.toStdString();
    }
    if (families.contains(QStringLiteral("Liberation Serif"))) {
        EXPECT_EQ(CApplicationFont::NearestInstalledFace(QStringLiteral("Times New Roman")),
                  QStringLiteral("Liberation Serif"));
    }
}

TEST(ApplicationFont, PositiveHeightsAreCellHeights)
{
    // A positive height is the whole cell, ascent plus descent; a negative one is the character
    // size. So 20 gives a smaller font than -20, whose pixel size is exactly 20. One pixel of
    // tolerance allows for rounding.
    for (int nCell : {16, 20, 28}) {
        QFont font = CApplicationFont::MakeFont(QStringLiteral("Segoe UI"), nCell, 700);
        QFontMetricsF fm(font);
        EXPECT_NEAR(fm.ascent() + fm.descent(), nCell, 1.0) << nCell;
        EXPECT_EQ(font.weight(), QFont::Bold);
    }
    // The desktop's bitmap "MS Sans Serif" has nothing below a 13-pixel cell.
    QFontMetricsF fm(CApplicationFont::MakeFont(QStringLiteral("MS Sans Serif"), 8));
    EXPECT_NEAR(fm.ascent() + fm.descent(), 13, 1.0);
    EXPECT_EQ(CApplicationFont::MakeFont(QStringLiteral("Segoe UI"), -20).pixelSize(), 20);
}
