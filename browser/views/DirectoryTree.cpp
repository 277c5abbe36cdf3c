/*
 * Keeps a drop-down of favourite folders in step with a folder tree below it and with a text file
 * on disk. The combo box itself holds the list: it is filled from the file at construction, edited
 * by the add, delete and choose handlers, and written back by the destructor. Adding turns the
 * tree's selected path into a plain folder path, and choosing does the reverse by selecting the
 * folder in the tree. The handlers finish by recomputing whether "Del" is enabled, since that
 * depends on the combo's current index.
 */
#include "browser/views/DirectoryTree.h"

#include <QDir>
#include <QFileInfo>

#include "browser/tree/DirTreeView.h"
#include "browser/views/FolderMenuFile.h"
#include "shell/Log.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

CDirectoryTree::CDirectoryTree(CBrowserFrameServices* pFrame, QWidget* pParent, const QString& strFile)
    : QWidget(pParent), m_strFile(strFile.isEmpty() ? CFolderMenuFile::DefaultPath() : strFile)
{
    m_pTree = new CDirTreeView(pFrame, this);
    m_pCombo = new CColorComboBox(this);
    m_pCombo->setEditable(true);
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pDel = new CColorButton(QStringLiteral("Del"), this);
    m_pAdd = new CColorButton(QStringLiteral("Add"), this);
    m_pDel->setToolTip(QStringLiteral("Delete folder name"));
    m_pAdd->setToolTip(QStringLiteral("Add folder name"));
    // activated fires only for a choice made by the user, so the setCurrentIndex calls below never
    // start a tree selection.
    connect(m_pCombo, &QComboBox::activated, this, [this](int) { OnChooseFolder(); });
    connect(m_pAdd, &QPushButton::clicked, this, &CDirectoryTree::OnAddFolder);
    connect(m_pDel, &QPushButton::clicked, this, &CDirectoryTree::OnDelFolder);
    OnInitialUpdate();
}

CDirectoryTree::~CDirectoryTree()
{
    // The child widgets are deleted later, by the QObject base destructor, so the combo can still
    // be read here.
    Save();
}

void CDirectoryTree::OnInitialUpdate()
{
    PrintMessage("%s\n", "DirectoryTree");
    m_pCombo->clear();
    m_pCombo->addItems(CFolderMenuFile::Load(m_strFile));
    // Filling an empty QComboBox can make its first item current; -1 leaves no favourite chosen
    // and "Del" disabled.
    m_pCombo->setCurrentIndex(-1);
    m_bLoaded = true;
    UpdateDelButton();
    const QFont& font = CApplicationFont::Get().GetNormalFont();
    m_pCombo->setFont(font);
    m_pAdd->setFont(font);
    m_pDel->setFont(font);
    Layout();
}

void CDirectoryTree::Save()
{
    // Without this guard, a save before loading would overwrite the favourites file with an empty
    // list.
    if (!m_bLoaded)
        return;
    QStringList folders;
    for (int i = 0; i < m_pCombo->count(); ++i)
        if (!m_pCombo->itemText(i).isEmpty())
            folders << m_pCombo->itemText(i);
    CFolderMenuFile::Save(m_strFile, folders);
}

void CDirectoryTree::UpdateDelButton()
{
    m_pDel->setEnabled(m_pCombo->count() > 0 && m_pCombo->currentIndex() >= 0);
}

QString CDirectoryTree::FolderOfTreePath(const QString& strPath)
{
    const QString root = QStringLiteral("My Computer");
    if (!strPath.startsWith(root, Qt::CaseInsensitive))
        return QString();
    QString rest = strPath.mid(root.size());
    rest.replace(u'\\', u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    // The bare "My Computer" node ends here, and OnAddFolder takes the empty result as nothing to
    // add.
    if (rest.isEmpty())
        return QString();
    return QDir::cleanPath(u'/' + rest);
}

void CDirectoryTree::OnAddFolder()
{
    const QString folder = FolderOfTreePath(m_pTree->GetSelectedPath());
    // The comparison is case-sensitive, so "/media/Songs" and "/media/songs" count as two
    // favourites. A duplicate leaves the list and the current choice as they are.
    if (!folder.isEmpty() && m_pCombo->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_pCombo->insertItem(0, folder);
        m_pCombo->setCurrentIndex(0);
        m_pTree->setFocus();
    }
    UpdateDelButton();
}

void CDirectoryTree::OnDelFolder()
{
    const int n = m_pCombo->currentIndex();
    if (n >= 0) {
        m_pCombo->removeItem(n);
        // Removing the current item makes QComboBox move to a neighbour; resetting to -1 keeps a
        // second click on "Del" from removing that one too.
        m_pCombo->setCurrentIndex(-1);
        m_pTree->setFocus();
    }
    UpdateDelButton();
}

void CDirectoryTree::OnChooseFolder()
{
    if (m_pCombo->count() == 0)
        return;
    const int n = m_pCombo->currentIndex();
    if (n < 0)
        return;
    const QString text = m_pCombo->itemText(n);
    if (QFileInfo(text).isDir()) {
        m_pTree->SelectPath(QStringLiteral("My Computer/") + text);
    } else {
        // A favourite that is not an existing directory at this moment is dropped from the list,
        // and the next Save leaves it out of the file.
        m_pCombo->removeItem(n);
        m_pCombo->setCurrentIndex(-1);
    }
    m_pTree->setFocus();
    UpdateDelButton();
}

void CDirectoryTree::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Layout();
}

void CDirectoryTree::Layout()
{
    const int w = width();
    // At a width of 300 the combo gets 300 - 104 - 1 = 195 pixels from x = 1, ending at 196 where
    // "Add" begins; "Del" follows at 248.
    m_pCombo->setGeometry(1, 1, std::max(w - 2 * kButtonWidth - 1, 1), kBarHeight - 1);
    m_pAdd->setGeometry(w - 2 * kButtonWidth, 0, kButtonWidth, kBarHeight);
    m_pDel->setGeometry(w - kButtonWidth, 0, kButtonWidth, kBarHeight);
    m_pTree->setGeometry(0, kBarHeight, w, std::max(height() - kBarHeight, 0));
}
