// The version check ("检查更新" in the help menu).
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include "app/ui/msgbox.h"
#include "app/ui/openurl.h"
#include "app/ui/tform1.h"
#include "online/online.h"
#include "online/version.h"

void TForm1::onlineInit() {
  auto* jcgx = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), "检查更新", this);
  jcgx->setObjectName("jcgx");
  connect(jcgx, &QAction::triggered, this, [this] { jcgxExecute(); });
  // Between "在线帮助" and "关于...".
  helpMenu->insertAction(w<QAction>("gy"), jcgx);
}

void TForm1::jcgxExecute() { jcgxpro(1); }

void TForm1::jcgxpro(int mode) {
  // One request at a time; the window goes on serving the user while the
  // check waits and the query runs.
  if (online_busy_) return;
  online_busy_ = true;
  const bool tell = mode == 1;
  QPointer<TForm1> self(this);
  onlineService().getifnetAsync([self, tell](bool reachable) {
    if (!self) return;
    if (self->closing() || !reachable) {
      self->online_busy_ = false;
      if (!self->closing() && tell) zmsg::show(self, "不能连接服务器8", zmsg::Kind::Warning);
      return;
    }
    onlineService().remotequeryAsync(versionQuery(),
                                     [self, tell](bool ok, const std::vector<OnlineRow>& rows) {
                                       if (!self) return;
                                       self->online_busy_ = false;
                                       if (!self->closing()) self->jcgxAnswer(tell, ok, rows);
                                     });
  });
}

void TForm1::jcgxAnswer(bool tell, bool ok, const std::vector<OnlineRow>& rows) {
  // A record that cannot be read is as good as no answer: never a wrong offer.
  const std::optional<VersionOffer> offer =
      ok && !rows.empty() ? readVersionRecord(rows.front()) : std::nullopt;
  if (!ok || (!rows.empty() && !offer)) {
    if (tell) zmsg::show(this, "不能连接服务器7", zmsg::Kind::Warning);
    return;
  }
  if (!offer) {
    if (tell) zmsg::show(this, "已是最新版本");
    return;
  }
  if (offer->forced) zmsg::showPlain(this, QString::fromStdString(offer->notice));
  const auto answer = zmsg::showPlain(this, QString::fromStdString(downloadQuestion(*offer)),
                                      zmsg::Kind::Question, QMessageBox::Yes | QMessageBox::No,
                                      "检查更新");
  if (answer == QMessageBox::Yes) openurl(this, QString::fromStdString(offer->link));
  if (offer->forced) {
    // A required update ends the program whatever the answer, the way the
    // exit command does.
    if (auto* tch = w<QAction>("tch"))
      tch->trigger();
    else
      tchExecute();
  }
}
