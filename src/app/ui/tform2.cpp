/*
 * Builds a small window that shows program information, a clickable home page label and a contact
 * address with a copy button. The constructor creates the widgets, and showEvent then adds what is
 * set at each showing: the owner's font, the title text and the position. The link is a plain
 * label, so eventFilter turns its mouse events into calls of the gwLabel1 handlers. Closing the
 * window also destroys it.
 */
#include "app/ui/tform2.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/msgbox.h"
#include "app/ui/openurl.h"

QString TForm2::homePage() { return "https://zorbelta.example.org/"; }
QString TForm2::contactAddress() { return "support@zorbelta.example.org"; }

// The owner becomes the Qt parent, but the Qt::Dialog flag keeps this a window of its own instead
// of a child drawn inside the owner. Destroying the owner destroys it too.
TForm2::TForm2(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint |
                                                    Qt::WindowCloseButtonHint) {
  setObjectName("TForm2");
  // The creator only needs new and show(); a pointer kept past the close would dangle.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("关于...");
  resize(546, 416);
  setAutoFillBackground(true);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);

  gyPanel1 = new QLabel(this);
  gyPanel1->setObjectName("gyPanel1");
  gyPanel1->setAlignment(Qt::AlignCenter);
  gyPanel1->setMinimumHeight(64);
  gyPanel1->setFocusPolicy(Qt::StrongFocus);
  gyPanel1->setStyleSheet("QLabel#gyPanel1 { background: white; font-weight: bold; font-size: 16px; }");
  v->addWidget(gyPanel1);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(24, 8, 24, 8);
  body->setSpacing(10);
  const char* texts[] = {
      "医学统计分析助手：基本统计、卡方检验、t检验、Z检验、秩和检验、方差分析、",
      "回归与相关、生存分析、聚类分析、样本量估算、随机数与统计图。",
      "数据可直接输入、粘贴，或从Excel、CSV、XML文件导入。",
      "计算结果可复制为文本或表格。",
  };
  // The counter gives the four texts the object names gyLabel1 to gyLabel4.
  int n = 1;
  for (const char* t : texts) {
    auto* l = new QLabel(QString::fromUtf8(t), this);
    l->setObjectName(QString("gyLabel%1").arg(n++));
    l->setWordWrap(true);
    body->addWidget(l);
  }
  auto* home = new QHBoxLayout;
  auto* homeCaption = new QLabel("主页：", this);
  homeCaption->setObjectName("gyLabel9");
  home->addWidget(homeCaption);
  gwLabel1 = new QLabel(homePage(), this);
  gwLabel1->setObjectName("gwLabel1");
  gwLabel1->setStyleSheet("color: blue;");
  QFont lf = gwLabel1->font();
  lf.setPixelSize(15);
  gwLabel1->setFont(lf);
  gwLabel1->installEventFilter(this);
  // Without tracking, move events arrive only while a mouse button is held.
  gwLabel1->setMouseTracking(true);
  home->addWidget(gwLabel1);
  home->addStretch(1);
  body->addLayout(home);

  auto* contact = new QHBoxLayout;
  auto* contactCaption = new QLabel("联系：", this);
  contactCaption->setObjectName("gyLabel10");
  contact->addWidget(contactCaption);
  gyEdit1 = new QLineEdit(contactAddress(), this);
  gyEdit1->setObjectName("gyEdit1");
  gyEdit1->setReadOnly(true);
  gyEdit1->setFrame(false);
  gyEdit1->setStyleSheet("QLineEdit#gyEdit1 { background: white; }");
  contact->addWidget(gyEdit1, 1);
  gyButton1 = new QToolButton(this);
  gyButton1->setObjectName("gyButton1");
  gyButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  gyButton1->setToolTip("复制");
  gyButton1->setAutoRaise(true);
  connect(gyButton1, &QToolButton::clicked, this, [this] { gyButton1Click(); });
  contact->addWidget(gyButton1);
  body->addLayout(contact);
  body->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new QPushButton("确定", this);
  Button1->setObjectName("Button1");
  Button1->setFlat(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  buttons->addWidget(Button1);
  body->addLayout(buttons);
  v->addLayout(body, 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->addWidget(new QLabel("版权所有 © Zorbelta 开发组，保留所有权利。", StatusBar1), 1);
  v->addWidget(StatusBar1);
}

// Setting the owner's font here passes it on to the children, so the link's font is rebuilt from
// it afterwards with its 15 pixel size.
void TForm2::showEvent(QShowEvent* e) {
  if (parentWidget()) setFont(parentWidget()->font());
  // gwLabel1 keeps its own size
  QFont lf = font();
  lf.setPixelSize(15);
  gwLabel1->setFont(lf);
  gyPanel1->setText("ZorbeltaV11.7.75");
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    // In an available area of 1920 x 1040 at the origin the centre is (959, 519), so a window of
    // 546 x 416 goes to (686, 311).
    move(a.center() - QPoint(width() / 2, height() / 2));
  }
  QWidget::showEvent(e);
  gyPanel1->setFocus();
}

void TForm2::closeEvent(QCloseEvent* e) {
  hide();
  e->accept();
}

void TForm2::Button1Click() { close(); }

void TForm2::gwLabel1Click() { openurl(this, homePage()); }

// A point size replaces the pixel size set earlier: at 96 dpi, 12 points are 16 pixels, and the 11
// points set on leaving are about 15.
void TForm2::gwLabel1MouseMove() {
  QFont f = gwLabel1->font();
  f.setPointSize(12);
  gwLabel1->setFont(f);
  gwLabel1->setCursor(Qt::PointingHandCursor);
}

void TForm2::gwLabel1MouseLeave() {
  QFont f = gwLabel1->font();
  f.setPointSize(11);
  gwLabel1->setFont(f);
  gwLabel1->unsetCursor();
}

void TForm2::gyButton1Click() {
  gyEdit1->selectAll();
  // The text is taken from the whole field, so the copy doesn't depend on the selection, which
  // only shows what was copied.
  QGuiApplication::clipboard()->setText(gyEdit1->text());
  zmsg::show(this, "复制成功");
}

bool TForm2::eventFilter(QObject* o, QEvent* e) {
  if (o == gwLabel1) {
    switch (e->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
        gwLabel1MouseMove();
        break;
      case QEvent::Leave:
        gwLabel1MouseLeave();
        break;
      case QEvent::MouseButtonRelease:
        gwLabel1Click();
        // The release is consumed here; the other events still reach the label.
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(o, e);
}
