#include "core/acquire/source_settings.h"
#include "gui/dialogs.h"
#include "gui/session.h"
#include "gui/u_download2.h"
#include "gui/u_main.h"
#include "gui/u_sources.h"
#include "support/download_fixture.h"
#include "support/draw_fixtures.h"
#include "support/file_fixtures.h"
#include "support/find_control.h"
#include "support/local_http_server.h"
#include "support/modal_answer.h"
#include "support/source_fixtures.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace fixtures;

namespace {

void type(QWidget* dialog, const QString& key, const QString& text)
{
    auto* edit = control<QLineEdit>(dialog, QByteArray("edt" + key.toLatin1()).constData());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList results(QWidget* dialog)
{
    QStringList texts;
    for (PageSite site : kPageSites)
        texts << control<QLabel>(dialog, QByteArray("lbl" + siteKey(site).toLatin1() + "test").constData())->text();
    return texts;
}

}  // namespace

class TestSourcesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheHostsInUse();
    void okChecksThenWrites_data();
    void okChecksThenWrites();
    void cancelWritesNothing();
    void oneBadKeyLosesNoGoodHost();
    void drawAddressesRoundTrip();
    void brokenSourcesFileLosesNoSetting();
    void confirmingSourcesRoundTrip();
    void addedControlsStandInFreeSpace_data();
    void addedControlsStandInFreeSpace();
    void badDrawAddressIsRefusedNamingItsLottery();
    void testFetchesOnePageOfEachSite();
    void testNamesEachChosenSource();
    void notesFitAndShowNoPassword();
    void closeStopsTheTest_data();
    void closeStopsTheTest();
    void mainWindowOpensIt();
    void badSettingsStopADownloadBeforeItStarts();

private:
    dialogs::testing::Recorder m_dialogs;  // the user, answering in advance
    std::unique_ptr<ProgramFolder> m_folder;
    FetchSettings m_limits;  // what every window the test opens keeps to
};

void TestSourcesWindow::initTestCase()
{
    // Room for a loaded machine: the local server answers at once, a wait this long only on failure.
    m_limits.connectTimeout = std::chrono::milliseconds(3000);
    m_limits.totalTimeout = std::chrono::milliseconds(3000);
}

void TestSourcesWindow::init()
{
    m_folder = std::make_unique<ProgramFolder>();
}

void TestSourcesWindow::cleanup()
{
    m_folder.reset();
    QCOMPARE(m_dialogs.takeMessages(), QStringList());
}

void TestSourcesWindow::showsTheHostsInUse()
{
    writeSourceSettings(m_folder->path(),
                        {"trend.test", defaultSiteHost(PageSite::Chart), "127.0.0.1:8080", "feed.test:81"});
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    QCOMPARE(window.windowTitle(), QStringLiteral("数据源"));
    QStringList shown;
    for (const char* name : {"edttrend", "edtchart", "edtdrawlist", "edtfeed"})
        shown << control<QLineEdit>(&window, name)->text();
    QCOMPARE(shown, (QStringList{"trend.test", defaultSiteHost(PageSite::Chart), "127.0.0.1:8080", "feed.test:81"}));
}

void TestSourcesWindow::okChecksThenWrites_data()
{
    QTest::addColumn<QString>("drawlist");
    QTest::addColumn<QString>("message");
    QTest::newRow("good host is written") << "127.0.0.1:9000" << QString();
    QTest::newRow("scheme is refused")
        << "http://draws.test"
        << "时时彩开奖列表页面的主机“http://draws.test”无效：只写主机名，或“https://主机名”，不写其他协议。";
    QTest::newRow("bad port is refused") << "draws.test:0"
                                         << "时时彩开奖列表页面的主机“draws.test:0”无效：端口须为1到65535之间的数字。";
}

void TestSourcesWindow::okChecksThenWrites()
{
    QFETCH(QString, drawlist);
    QFETCH(QString, message);
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    type(&window, "drawlist", drawlist);
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(readSources(m_folder->path()).hosts[std::size_t(PageSite::DrawList)], drawlist);
    } else {
        QCOMPARE(m_dialogs.takeMessages(), QStringList{message});
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(sourceSettingsPath(m_folder->path())));
    }
}

void TestSourcesWindow::cancelWritesNothing()
{
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    type(&window, "feed", "feed.test");
    QTest::mouseClick(control<QPushButton>(&window, "btncancel"), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(sourceSettingsPath(m_folder->path())));
}

void TestSourcesWindow::oneBadKeyLosesNoGoodHost()
{
    const QByteArray good = "[hosts]\ntrend=trend.test\nchart=chart.test:81\ndrawlist=127.0.0.1:8080\n";
    writeFile(sourceSettingsPath(m_folder->path()), good + "feed=127.0.0.1:0\n");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList shown;
    for (const char* name : {"edttrend", "edtchart", "edtdrawlist", "edtfeed"})
        shown << control<QLineEdit>(&window, name)->text();
    QCOMPARE(shown, (QStringList{"trend.test", "chart.test:81", "127.0.0.1:8080", "127.0.0.1:0"}));
    QCOMPARE(results(&window), (QStringList{"", "", "", "文件中的值无效：端口须为1到65535之间的数字"}));
    keepShot(&window, "sources-bad-key");

    // Left as it is, the bad value is refused and the file stays as it was.
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QCOMPARE(m_dialogs.takeMessages(),
             QStringList{"时时彩最新开奖数据的主机“127.0.0.1:0”无效：端口须为1到65535之间的数字。"});
    QCOMPARE(readSourceSettingsFile(m_folder->path()).hosts[std::size_t(PageSite::Trend)],
             QStringLiteral("trend.test"));

    // Mended with an internationalised name: written, and shown, as the punycode asked for.
    control<QLineEdit>(&window, "edtfeed")->setText(QStringLiteral("ⅷ.com"));
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(control<QLineEdit>(&window, "edtfeed")->text(), QStringLiteral("viii.com"));
    QCOMPARE(readSources(m_folder->path()).hosts,
             (SiteHosts{"trend.test", "chart.test:81", "127.0.0.1:8080", "viii.com"}));
}

void TestSourcesWindow::drawAddressesRoundTrip()
{
    writeFile(sourceSettingsPath(m_folder->path()),
              "[hosts]\ndrawlist=127.0.0.1:8080\n[draws]\ncqssc=https://draws.test/cq.json\npl3=http://pl3.test/p\n");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList shown;
    for (const char* name : {"edturl_fc3d", "edturl_pl3", "edturl_cqssc", "edturl_shssc", "edturl_jxssc"})
        shown << control<QLineEdit>(&window, name)->text();
    QCOMPARE(shown, (QStringList{"", "http://pl3.test/p", "https://draws.test/cq.json", "", ""}));
    QCOMPARE(control<QLabel>(&window, "lblurl_jxssc")->text(), QStringLiteral("江西时时彩："));
    type(&window, "url_pl3", "");
    type(&window, "url_shssc", "  http://127.0.0.1:9000/sh?n=50  ");
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(readSources(m_folder->path()).drawUrls,
             (DrawUrls{{"重庆时时彩", "https://draws.test/cq.json"}, {"上海时时彩", "http://127.0.0.1:9000/sh?n=50"}}));
    QCOMPARE(readSources(m_folder->path()).hosts[std::size_t(PageSite::DrawList)], QStringLiteral("127.0.0.1:8080"));
}

void TestSourcesWindow::brokenSourcesFileLosesNoSetting()
{
    writeFile(sourceSettingsPath(m_folder->path()),
              "[hosts]\ntrend=trend.test\n[draws]\ncqssc=https://draws.test/cq.json\n[sources]\nfc3d=mine\n");
    writeFile(m_folder->path() + QStringLiteral("开奖来源.json"), "{\"sources\": [");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    const QStringList messages = m_dialogs.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QStringLiteral("不是有效的JSON")), qPrintable(messages[0]));
    // Every field shows what the file holds, the source of the user's own included.
    QCOMPARE(control<QLineEdit>(&window, "edttrend")->text(), QStringLiteral("trend.test"));
    QCOMPARE(control<QLineEdit>(&window, "edturl_cqssc")->text(), QStringLiteral("https://draws.test/cq.json"));
    QCOMPARE(control<QComboBox>(&window, "comsource_fc3d")->currentData().toString(), QStringLiteral("mine"));
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    const SourceSettingsFile kept = readSourceSettingsFile(m_folder->path());
    QCOMPARE(kept.urls, (DrawUrls{{"重庆时时彩", "https://draws.test/cq.json"}}));
    QCOMPARE(kept.choices.value(QStringLiteral("中国福彩3D")), QStringLiteral("mine"));
}

void TestSourcesWindow::confirmingSourcesRoundTrip()
{
    {
        Tfrmsources window(m_folder->path(), m_limits, kToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QComboBox* fc3d = control<QComboBox>(&window, "comconfirm_fc3d");
        QCOMPARE(fc3d->currentText(), QStringLiteral("（不核对）"));
        fc3d->setCurrentIndex(fc3d->findText(QStringLiteral("中彩网")));
        // No described source serves a 时时彩 lottery: nothing to choose.
        QVERIFY(!control<QComboBox>(&window, "comconfirm_cqssc")->isEnabled());
        QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    // Only the lottery that has one is written.
    const QString text = readFileText(sourceSettingsPath(m_folder->path()));
    QCOMPARE(text.section(QStringLiteral("[confirm]\n"), 1).section(u'[', 0, 0).trimmed(), QStringLiteral("fc3d=zhcw"));
    Tfrmsources again(m_folder->path(), m_limits, kToday);
    QCOMPARE(control<QComboBox>(&again, "comconfirm_fc3d")->currentText(), QStringLiteral("中彩网"));
    QCOMPARE(control<QComboBox>(&again, "comconfirm_pl3")->currentText(), QStringLiteral("（不核对）"));
    QCOMPARE(readSources(m_folder->path()).confirmingSource(QStringLiteral("中国福彩3D"))->id, QStringLiteral("zhcw"));
}

void TestSourcesWindow::addedControlsStandInFreeSpace_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("count");
    // The hint, then per lottery each control.
    QTest::newRow("draw addresses") << "url" << 1 + 3 * 5;
    QTest::newRow("核对来源") << "confirm" << 1 + 2 * 5;
}

void TestSourcesWindow::addedControlsStandInFreeSpace()
{
    QFETCH(QString, part);
    QFETCH(int, count);
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<QWidget*> added;
    QList<QWidget*> others;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        (child->objectName().contains(part) ? added : others) << child;
    QCOMPARE(added.size(), count);
    for (QWidget* mine : added) {
        QVERIFY2(window.rect().contains(mine->geometry()), qPrintable(mine->objectName()));
        for (QWidget* other : added + others) {
            if (other != mine)
                QVERIFY2(!mine->geometry().intersects(other->geometry()),
                         qPrintable(mine->objectName() + " over " + other->objectName()));
        }
    }
}

void TestSourcesWindow::badDrawAddressIsRefusedNamingItsLottery()
{
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    type(&window, "url_jxssc", "draws.test/jx.json");
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QCOMPARE(
        m_dialogs.takeMessages(),
        QStringList{"江西时时彩的开奖数据网址“draws.test/jx.json”无效：须为以 http:// 或 https:// 开头的完整网址。"});
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists(sourceSettingsPath(m_folder->path())));
}

void TestSourcesWindow::testNamesEachChosenSource()
{
    OperatorSites sites;
    sites.serveHistory(QStringLiteral("中国福彩3D"), syntheticDraws(QStringLiteral("中国福彩3D"), 300, 5));
    sites.serveHistory(QStringLiteral("中国体彩排列3"), syntheticDraws(QStringLiteral("中国体彩排列3"), 150, 6));
    Tfrmsources window(m_folder->path(), sites.fetchSettings(m_limits), kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The operators' lists by default; 中彩网 and the whole-history file offered beside them.
    QComboBox* fc3d = control<QComboBox>(&window, "comsource_fc3d");
    QCOMPARE(fc3d->currentText(), QStringLiteral("中国福利彩票"));
    QCOMPARE(fc3d->count(), 4);
    QCOMPARE(control<QComboBox>(&window, "comsource_cqssc")->currentText(), QStringLiteral("网站页面"));
    QTest::mouseClick(control<QPushButton>(&window, "btntest"), Qt::LeftButton);
    QVERIFY(waitForRunEnd());
    QCOMPARE(control<QLabel>(&window, "lblurl_fc3dtest")->text(),
             QStringLiteral("中国福利彩票：共300期，最新第2026343期"));
    QCOMPARE(control<QLabel>(&window, "lblurl_pl3test")->text(),
             QStringLiteral("中国体育彩票：共150期，最新第2026343期"));
    keepShot(&window, "sources-operators");

    fc3d->setCurrentIndex(fc3d->findText(QStringLiteral("中彩网")));
    QTest::mouseClick(control<QPushButton>(&window, "btnok"), Qt::LeftButton);
    QCOMPARE(readSources(m_folder->path()).describedSource(QStringLiteral("中国福彩3D"))->id, QStringLiteral("zhcw"));
}

void TestSourcesWindow::testFetchesOnePageOfEachSite()
{
    LocalHttpServer server;
    server.serve("/trend/analyse3d.do?operator=codeTrend", "page");
    server.serve("/lottery/draw/list/200?d=2026-12-09", "page");
    server.serve("/static/ssc/newlyopenlist.xml", "<xml/>");
    server.serve("/cq.json", R"({"data":[{"expect":"20261209120","opencode":"5,4,3,2,1"},)"
                             R"({"expect":"20261209119","opencode":"1,2,3,4,5"}]})");
    server.serve("/3d.txt", "2026001 123\n");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* key : {"trend", "chart", "drawlist", "feed"})
        type(&window, key, server.hostAndPort());
    type(&window, "chart", "127.0.0.1:0");
    type(&window, "url_cqssc", "http://" + server.hostAndPort() + "/cq.json");
    type(&window, "url_fc3d", "http://" + server.hostAndPort() + "/3d.txt");
    type(&window, "url_jxssc", "http://" + server.hostAndPort() + "/missing.json");
    QComboBox* pl3 = control<QComboBox>(&window, "comsource_pl3");
    pl3->setCurrentIndex(pl3->findText(QStringLiteral("网站页面")));
    QTest::mouseClick(control<QPushButton>(&window, "btntest"), Qt::LeftButton);
    QVERIFY(waitForRunEnd());
    QCOMPARE(results(&window),
             (QStringList{"可以连接", "主机无效：端口须为1到65535之间的数字", "可以连接", "可以连接"}));
    QStringList urlResults;
    for (const char* name :
         {"lblurl_fc3dtest", "lblurl_pl3test", "lblurl_cqssctest", "lblurl_shssctest", "lblurl_jxssctest"})
        urlResults << control<QLabel>(&window, name)->text();
    QCOMPARE(urlResults, (QStringList{"共1期，最新第2026001期", "", "共2期，最新第20261209120期", "",
                                      "开奖数据网址无法下载（服务器答复 HTTP 404）"}));
    QVERIFY(window.isEnabled());
    keepShot(&window, "sources");
    QVERIFY(!QFile::exists(sourceSettingsPath(m_folder->path())));
}

void TestSourcesWindow::notesFitAndShowNoPassword()
{
    // A note longer than its place ends in "…" inside it; the whole, reasons and all, is the
    // tooltip; a password in an address is never shown.
    LocalHttpServer server;
    QByteArray rows;
    for (int k = 1; k <= 300; ++k)
        rows += QByteArray(k > 1 ? "," : "") + R"({"issue_no":")" + QByteArray::number(k) + R"("})";
    server.serve("/rows.json", "[" + rows + R"(,{"expect":"20261209001","opencode":"1,2,3,4,5"}])");
    writeFile(sourceSettingsPath(m_folder->path()), "[hosts]\n[draws]\nfc3d=http://user:secret@draws.test/3d\n");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* fc3d = control<QLabel>(&window, "lblurl_fc3dtest");
    QVERIFY2(fc3d->toolTip().contains("user:***@draws.test") && !fc3d->toolTip().contains("secret"),
             qPrintable(fc3d->toolTip()));
    type(&window, "url_fc3d", "");
    type(&window, "url_cqssc", "http://" + server.hostAndPort() + "/rows.json");
    QTest::mouseClick(control<QPushButton>(&window, "btntest"), Qt::LeftButton);
    QVERIFY(waitForRunEnd());
    auto* cqssc = control<QLabel>(&window, "lblurl_cqssctest");
    QVERIFY2(cqssc->toolTip().startsWith("共1期，最新第20261209001期；300行无法识别（第1行：缺少期号") &&
                 cqssc->toolTip().endsWith("另有297行）"),
             qPrintable(cqssc->toolTip()));
    for (QLabel* note : {fc3d, cqssc}) {
        QVERIFY2(note->fontMetrics().horizontalAdvance(note->text()) <= note->width(), qPrintable(note->text()));
        QVERIFY(window.rect().contains(note->geometry()));
    }
    QVERIFY(cqssc->text().endsWith(QStringLiteral("…")));
    keepShot(&window, "sources-notes");
}

void TestSourcesWindow::closeStopsTheTest_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

void TestSourcesWindow::closeStopsTheTest()
{
    LocalHttpServer server;
    server.serve("/trend/analyse3d.do?operator=codeTrend", "page");
    server.serve("/Pls/ZongheZs-200.html", "page");
    server.stall("/lottery/draw/list/200?d=2026-12-09");
    server.serve("/static/ssc/newlyopenlist.xml", "<xml/>");
    Tfrmsources window(m_folder->path(), m_limits, kToday);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* key : {"trend", "chart", "drawlist", "feed"})
        type(&window, key, server.hostAndPort());
    // The close box or Esc while the silent host is waited for: the test stops, the window stays.
    QFETCH(bool, escape);
    bool asked = false;
    bool stillShown = false;
    whenTrue([&] { return server.requests().contains("/lottery/draw/list/200?d=2026-12-09"); },
             [&] {
                 asked = true;
                 if (escape)
                     QTest::keyClick(&window, Qt::Key_Escape);
                 else
                     window.close();
                 stillShown = window.isVisible();
             });
    QTest::mouseClick(control<QPushButton>(&window, "btntest"), Qt::LeftButton);
    // Before the 3 s time-out the silent host would otherwise take.
    QVERIFY(waitForRunEnd(2500));
    QVERIFY(asked);
    QVERIFY(stillShown);
    QVERIFY(window.isVisible());
    const QStringList shown = results(&window);
    // The silent site reads as cancelled; one that answered may have been heard before the cancel.
    QVERIFY2(shown[0] == QStringLiteral("可以连接") || shown[0] == QStringLiteral("已取消"), qPrintable(shown[0]));
    QCOMPARE(shown[2], QStringLiteral("已取消"));
    QCOMPARE(m_dialogs.takeMessages(), QStringList());
    // Afterwards 取消 closes it as before.
    QTest::mouseClick(control<QPushButton>(&window, "btncancel"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TestSourcesWindow::mainWindowOpensIt()
{
    Tfrmmain main(m_folder->path());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* button = control<QPushButton>(&main, "btnsource");
    QCOMPARE(button->geometry(), QRect(440, 544, 73, 25));
    QCOMPARE(button->text(), QStringLiteral("数据源"));
    keepShot(&main, "main-window");
    bool seen = false;
    answerModal<Tfrmsources>(seen, [](Tfrmsources* dialog) {
        QTest::mouseClick(control<QPushButton>(dialog, "btncancel"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(seen);
}

void TestSourcesWindow::badSettingsStopADownloadBeforeItStarts()
{
    QFile file(sourceSettingsPath(m_folder->path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[hosts]\ntrend=trend.test/path\n");
    file.close();
    Session session = testSession(m_folder->path(), m_limits);
    Tfrmdownload2 window(session);
    window.show();
    QTest::mouseClick(control<QPushButton>(&window, "btndown"), Qt::LeftButton);
    const QStringList messages = m_dialogs.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(sourceSettingsPath(m_folder->path())) && messages[0].contains("trend.test/path"),
             qPrintable(messages[0]));
    QVERIFY(window.isVisible());
    QVERIFY(control<QComboBox>(&window, "comdown")->isVisible());
}

QTEST_MAIN(TestSourcesWindow)
#include "test_u_sources.moc"
