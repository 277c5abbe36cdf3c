#pragma once
// An image file (BMP, JPEG, GIF, PNG and the other formats Qt's image readers know) that is drawn
// scaled into a rectangle: the picture lists and the background slides.
#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QRect;

class CPicture {
public:
    CPicture();
    virtual ~CPicture();

    // Failures shown to the user go through this hook (text, title). The program installs a
    // message box; without one the text only goes to the log.
    using ErrorBox = std::function<void(const QString& strText, const QString& strTitle)>;
    static void SetErrorBox(ErrorBox fnBox);

    bool Load(const QString& strPath);
    bool LoadFromMemory(const unsigned char* pBytes, qint64 nLength);
    // The whole picture scaled into the rectangle; false without a picture.
    bool Render(QPainter* pDC, const QRect& rect) const;

    bool HasPicture() const { return !m_pPicture.isNull(); }
    const QImage& Picture() const { return m_pPicture; }

    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nSize = 0;

private:
    static void ShowError(const QString& strText);

    QImage m_pPicture;
};
