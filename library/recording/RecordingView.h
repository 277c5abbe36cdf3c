#pragma once
// The "My Record" pane: the record switch, what is recorded, the MP4 switch and the recordings list
// with Delete and Clear. The main window records; this view keeps the choices, names the recording
// files and files each finished recording in the "Record" folder.
#include <QWidget>

#include <functional>

#include "library/recording/RecListView.h"

class CColorButton;
class CColorComboBox;
class QCheckBox;
class QRadioButton;

// What the view needs of the main window besides the list services.
class CRecordingFrameServices : public CListFrameServices {
public:
    virtual void SetRecordFlag(bool bRecording) {}
    virtual void SetRecordingMode(int nMode) {}
    // Wakes the render thread so a recording starts or stops at once.
    virtual void SetRenderEvent() {}
    virtual bool HasSoundCapture() const { return false; }
    virtual int GetVideoCaptureCount() const { return 0; }
    virtual int GetAudioCaptureCount() const { return 0; }
    // The device state line (code 1007) to the touch-screen lists.
    virtual void SendDeviceStateToTapboard(bool bRecording) {}
};

class CRecordingView : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_RECORD = 1242,
        IDC_MODE1 = 1244,
        IDC_MODE2 = 1243,
        IDC_MODE3 = 1282,
        IDC_CUTOFF_CHECK = 1286,
        IDC_CUTOFF_BOX = 1287,
        IDC_DELETE = 1246,
        IDC_CLEAR = 1245,
        IDC_MP4 = 1291,
    };

    explicit CRecordingView(CRecordingFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CRecordingView() override;

    // Reads the settings, looks for the capture tool and sets the controls (Record, modes, cut-off, MP4).
    void OnInitialUpdate();
    CRecListView* GetListView() { return m_pList; }
    QWidget* GetControl(int nId) const;

    void UpdateRecordState();
    void UpdateButtons();
    void SaveRecordMode();
    void SetRecordMode(int nMode);
    void SaveCutoff();
    // The recording's file name (no folder): "%03d - title - artist[ - singer]" + extension, made
    // safe as a file name and free in the Record folder.
    QString BuildRecordFileName(const QString& strExtension, const QString& strTitle, const QString& strArtist,
                                const QString& strSinger) const;
    // Files a finished capture file in the Record folder and lists it. Returns whether a row was added.
    bool StoreRecording(const QString& strCaptureFile, const QString& strItemLine);
    void LoadRecordList();
    void SaveRecordList();
    void OnClear();
    void OnDelete();
    void OnRecord();
    void OnModeButton(int nId);
    void OnMp4();
    void OnCutoffCheck();
    // The cut-off box's text changed (typed or set).
    void OnCutoffTextChanged(const QString& strText);

    // The Record folder with its separator.
    static QString RecordFolder();

    // State the main window reads.
    bool m_bRecord = false;
    int m_nRecordMode = 0;
    bool m_bEnableMp4 = false;
    bool m_bCaptureTool = false;
    double m_fCutoffSeconds = 0.0;
    QString m_strCutoff = QStringLiteral("0.0");

    // Looks for the screen-capture tool; tests replace it.
    std::function<bool()> m_fnFindCaptureTool;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void LayoutControls();
    void WriteSetting(const QString& strKey, const QString& strValue);
    QString ReadSetting(const QString& strKey) const;
    int ButtonOfMode(int nMode) const;

    CRecordingFrameServices* m_pServices;
    CRecListView* m_pList;
    CColorButton* m_pRecord;
    QRadioButton* m_pMode[3];
    QCheckBox* m_pCutoffCheck;
    CColorComboBox* m_pCutoffBox;
    CColorButton* m_pDelete;
    CColorButton* m_pClear;
    CColorButton* m_pMp4;
    bool m_bSettingCutoff = false;
};
