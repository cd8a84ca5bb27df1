// The simple visuals of a view: the note field (CMemo with its edit box CMemoEd), the picture
// (CPicture, a bitmap resource of the parameter's number), the bit picture (CBitVis, the
// parameter's drawing model) and the static label (CStaticVis); their makers for the view's
// factory, and the windows of the context and statistics displays.
#pragma once
#include <QDialog>
#include <QPixmap>
#include <QPlainTextEdit>

#include "app/qt/views/visual_wnd.h"
#include "app/views/attr_context.h"

class CAttrView;
struct CDrawing;

/// Commands of the simple visuals.
enum SimpleVisualCommand : unsigned {
    CMD_COPY_ALL = 1732,
    CMD_LOGO_FIRST = 3220,
    CMD_LOGO_LAST = 3229,
};
/// The control kind of a bit picture.
inline constexpr int kVisualBitPicture = 64;
/// The part of a bit parameter's drawing a bit picture shows.
inline constexpr int kBitPictureWidth = 100, kBitPictureHeight = 200;
/// The edit box's control number.
inline constexpr int kMemoEditId = 300;

class CMemo;

/// The note field's edit box: Enter and the loss of the focus store its text.
class CMemoEd : public QPlainTextEdit {
public:
    CMemoEd(CMemo* memo, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CMemo* m_memo;
};

class CMemo : public CVisual {
public:
    explicit CMemo(QWidget* parent);
    bool Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) override;
    /// The parameter's text, shown through its display filter; not while the user types.
    void Display() override;
    /// The text with CR LF line ends into the edit box.
    void SetText(int index, const std::string& text) override;
    /// The edit box's text stored at index 0 as the user's entry.
    void StoreText();
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool CanCut() const override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    void CreateMenu(CMenu& menu) override;
    /// 1732: all the text copied; the edit's and the grids' selections kept.
    void CopyAll();
    CMemoEd* Edit() const { return m_edit; }
    /// The text last put into the edit box, CR LF line ends.
    const std::string& ShownText() const { return m_shown; }
    /// The edit box's text with CR LF line ends.
    std::string EditText() const;

private:
    CMemoEd* m_edit = nullptr;
    std::string m_shown;
};

class CPicture : public CVisual {
public:
    explicit CPicture(QWidget* parent);
    bool Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void CreateMenu(CMenu& menu) override;
    /// 3220 to 3229: the parameter stores the emblem's number and the element shows it.
    void ChooseLogo(unsigned command);
    /// 1733: a copy of the bitmap on the clipboard.
    void CopyBitmap();
    const QPixmap& Bitmap() const { return m_bitmap; }

private:
    void LoadBitmap();
    QPixmap m_bitmap;
};

class CBitVis : public CVisual {
public:
    explicit CBitVis(QWidget* parent);
    bool Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) override;
    /// The label, then 100 x 200 pixels of the parameter's drawing at the corner.
    void Paint(QPainter& painter) override;
    void SetText(int, const std::string&) override {}
};

class CStaticVis : public CVisual {
public:
    explicit CStaticVis(QWidget* parent);
    bool Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) override;
    void Display() override {}
    /// The title over the whole element, aligned by the preference: a label is all it shows,
    /// so its wrapped lines are not cut to the label area's one line.
    void Paint(QPainter& painter) override;
};

/// The context display (109): the drawing around the focus parameter, clicks re-centre it.
class CContextDlg : public QDialog {
public:
    explicit CContextDlg(QWidget* parent);
    const CAttrContext& Drawing() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CAttrContext m_drawing;
};

/// Draws a drawing model with the painter, the interface's roles filled in.
void PaintDrawing(QPainter& painter, const CDrawing& drawing);
/// Installs the makers of the simple visuals and the context and statistics windows.
void InstallSimpleVisuals();
