// The version check ("检查更新" in the help menu).
#include <QAction>
#include <QMenu>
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
  const bool tell = mode == 1;
  OnlineService& net = onlineService();
  net.getifnet();
  if (closing()) return;
  if (!net.netflag()) {
    if (tell) zmsg::show(this, "不能连接服务器8", zmsg::Kind::Warning);
    return;
  }
  std::vector<OnlineRow> rows;
  const bool ok = net.remotequery(versionQuery(), rows);
  if (closing()) return;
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
