#pragma once
// The program-wide fonts of the dark controls, and the mapping of the Windows font requests the
// controls make (face name, logical height) onto the faces installed here.
#include <QFont>
#include <QString>

#include "platform/WinTypes.h"

class CApplicationFont {
public:
    CApplicationFont();
    virtual ~CApplicationFont() = default;

    // The one instance, made on first use (it needs the running application for font metrics).
    static CApplicationFont& Get();

    const QFont& GetNormalFont() const { return m_fontNormal; }
    const QFont& GetNarrowFont() const { return m_fontNarrow; }

    // The requested logical heights (CreateFont rules: negative = character height in pixels).
    int GetNormalHeight() const { return m_nNormalHeight; }
    int GetNarrowAverageWidth() const { return m_nNarrowWidth; }

    // The installed face that stands in for a Windows face ("Segoe UI", "MS Sans Serif" -> Liberation
    // Sans, "Times New Roman" -> Liberation Serif, "Courier New" -> Liberation Mono), DejaVu Sans when
    // the stand-in is missing too.
    static QString NearestInstalledFace(const QString& strWindowsFace);

    // A font made as CreateFont makes it: nHeight < 0 is the character (em) height in pixels, > 0 the
    // cell height (ascent + descent), 0 the default height. nWeight 400 normal, 700 bold, 900 black.
    static QFont MakeFont(const QString& strFaceName, int nHeight, int nWeight = 400, bool bItalic = false,
                          bool bUnderline = false, bool bStrikeOut = false, bool bAntialiased = true);

    // The face name the program asks for, the overrides applied to the status-bar font.
    QString m_strFaceName = QStringLiteral("Segoe UI");
    int m_nHeightOverride = -12;
    int m_nWidthOverride = 0;

private:
    void CreateFonts();

    QFont m_fontNormal;
    QFont m_fontNarrow;
    int m_nNormalHeight = 0;
    int m_nNarrowWidth = 0;
};
