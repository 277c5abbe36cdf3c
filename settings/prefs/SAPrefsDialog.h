#pragma once
// The preferences frame: a tree of page captions on the left, one page at a time on the right under
// a gradient caption bar. Pages are the caller's objects; a page's controls are built the first time
// it is shown, and only built pages take part in OK and Cancel.
#include <QDialog>
#include <QHash>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

// The base of every page.
class CSAPrefsSubDlg : public QWidget {
    Q_OBJECT
public:
    explicit CSAPrefsSubDlg(int nTemplateId) : m_nTemplateId(nTemplateId) {}

    int GetTemplateId() const { return m_nTemplateId; }
    bool IsCreated() const { return m_bCreated; }
    // Builds the controls inside the parent and runs OnInitDialog, once.
    bool Create(QWidget* pParent);

    QWidget* GetDlgItem(int nId) const;
    bool IsChecked(int nId) const;
    void SetCheck(int nId, bool bCheck);
    void EnableItem(int nId, bool bEnable);
    void ShowItem(int nId, bool bShow);

    // Checks the values the page would store; false keeps the preferences open on this page.
    virtual bool UpdateData(bool bSaveAndValidate) { return true; }
    virtual void OnOK() {}
    virtual void OnCancel() {}

protected:
    virtual void BuildControls() = 0;
    virtual void OnInitDialog() {}
    // Helpers for BuildControls: a check box, an edit, a list, a label, a push button (by id).
    class QCheckBox* AddCheck(int nId, const QString& strCaption);
    class QLineEdit* AddEdit(int nId);
    class QComboBox* AddCombo(int nId);
    class QPushButton* AddButton(int nId, const QString& strCaption);
    void AddLabel(const QString& strText);
    void AddRow(QWidget* pWidget);
    class QVBoxLayout* m_pLayout = nullptr;

    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    int m_nTemplateId;
    bool m_bCreated = false;
};

// The caption bar: the page's caption on the left, the constant text embossed on the right over a
// gradient that runs from the button-face colour at the right edge to black.
class CSAPrefsStatic : public QWidget {
    Q_OBJECT
public:
    explicit CSAPrefsStatic(QWidget* pParent = nullptr);

    QString m_strFontName;
    int m_nFontSize = 12;
    int m_nFontWeight = 400;
    QColor m_crText;
    QString m_strConstantText;

    void SetText(const QString& strText);
    QString GetText() const { return m_strText; }

    // The gradient colour of one channel at band distance d of width w (integer arithmetic).
    static int BandChannel(int c, int d, int nWidth) { return c - d * d * c / (nWidth * nWidth); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strText;
    QPixmap m_gradient;
};

class CSAPrefsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 129;

    explicit CSAPrefsDialog(QWidget* pParent = nullptr);
    ~CSAPrefsDialog() override;

    bool AddPage(CSAPrefsSubDlg& page, const QString& strCaption, CSAPrefsSubDlg* pParent = nullptr);
    void SetTitle(const QString& strTitle) { m_strTitle = strTitle; }
    void SetConstantText(const QString& strText) { m_strConstantText = strText; }

    // Builds the frame; DoModal runs it (exec() does the same).
    int DoModal();
    bool ShowPage(int nIndex);
    int GetCurrentPage() const { return m_nCurrentPage; }
    QTreeWidget* GetTree() const { return m_pTree; }
    CSAPrefsStatic* GetCaptionBar() const { return m_pCaption; }
    QPushButton* GetOkButton() const { return m_pOk; }

    void accept() override;
    void reject() override;
    // The frame is built before the window first shows, so that its children show with it.
    void setVisible(bool bVisible) override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    struct PageRecord {
        CSAPrefsSubDlg* pPage;
        int nTemplateId;
        CSAPrefsSubDlg* pParent;
        QString strCaption;
    };
    void OnInitDialog();
    void OnSelChanged(QTreeWidgetItem* pItem);

    QWidget* m_pPageFrame = nullptr;
    CSAPrefsStatic* m_pCaption = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pOk = nullptr;
    int m_nCurrentPage = -1;
    QList<PageRecord> m_pages;
    QHash<CSAPrefsSubDlg*, QTreeWidgetItem*> m_mapItems;
    QString m_strTitle = QStringLiteral("Untitled");
    QString m_strConstantText;
    bool m_bInitialized = false;
};
