#pragma once
// The after-song overlay: a 640 x 480 picture with alpha that the screen shows over the song
// picture. It animates the score (two rolling digits, or up to five stars) from the sprite image
// "ScoreNum.bmp", draws the "Ranking Top 10" table and the "Next Singer....." list, and chooses the
// fanfare video that plays after a song.
//
// Sprite image layout: digit cells 0..9 stacked at x 1..149, 113 pixels each (y 0..1129); star cells
// at x 150..249, six of 113 pixels (empty in cell 0, half in cell 2, full in cell 4); the score
// background at x 250..889, y 0..479. Black is the sprites' transparent colour.
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CScreenTexture;

class CScoreOverlay {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    struct Slot {
        bool stopped = true;
        int pos = 0;
        int value = 0;
        int speed = 0;
        int stopTime = 0;  // 1/100 s of the fanfare's position
        QRect dest;        // left, top, right, bottom as stored (right and bottom exclusive)
        QRect src;
    };

    CScoreOverlay();

    // The sprite image from the Utility folder (or beside the program); the surface is made on
    // success. The size arguments are not used.
    bool LoadImage(int nWidth, int nHeight, const QString& strName);
    // Fanfare videos of the "fanfare" folder ("path|name" entries) and the welcome video of the
    // Utility folder; the number of fanfare files.
    int ScanFanfareFolder();
    QString PickFanfareFile();
    // A transparent surface without sprites, for a program whose sprite picture is missing: the
    // ranking and next-singer panels still draw.
    void MakeEmptySurface();
    void ShowScore(int nScore);
    // t: the fanfare's position in 1/100 s. The number of sprites still moving.
    int Animate(int t);
    int DrawToDC();
    // ORs the alpha into every pixel, or into the rectangle with both corners included.
    int SetAlpha(const QRect* pRect, int nAlpha);
    int UploadToTexture(CScreenTexture* pTexture) const;
    // Lines "score name", newest first.
    int DrawRanking(const QStringList& arrLines);
    // Items "%06d|title|artist|singer|album"; n rows (3 or 5; held to 1..7 so the panel fits).
    int DrawNextSinger(const QStringList& arrItems, int n);
    static QString UtilityPath(const QString& strName);

    // The surface's pixels: 0xAARRGGBB words, top row first. Null before LoadImage succeeds.
    QImage* Surface() const { return m_pSurface.get(); }
    const QImage* Image() const { return m_pImage.get(); }

    Slot m_slot[6];
    int m_nScore = 75;
    bool m_bStars = false;
    int m_nFrames = 0;
    bool m_bScoring = false;
    bool m_bFanfareFolder = false;
    QStringList m_arrFanfare;
    int m_nFanfareIndex = 0;
    QString m_strFanfare;
    QString m_strWelcomeVideo;
    int m_nFrameValue = -1;

    // The random numbers (rand()); tests fix them.
    std::function<int()> m_fnRand;  // default: rand()

private:
    // A transparent, scaled copy of src of the sprite image to dest of the surface.
    void TransparentBlit(const QRect& dest, const QRect& src);
    void SetBackgroundSlot();

    std::unique_ptr<QImage> m_pSurface;
    std::unique_ptr<QImage> m_pImage;
};
