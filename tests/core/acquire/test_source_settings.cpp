#include "core/acquire/page_fetch.h"
#include "core/acquire/source_settings.h"
#include "core/base/user_error.h"
#include "support/draw_fixtures.h"
#include "support/file_fixtures.h"
#include "support/local_http_server.h"
#include "support/optional_text.h"
#include "support/page_fixtures.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using fixtures::errorOf;
using fixtures::kToday;
using fixtures::writeFile;

namespace {
}  // namespace

class TestSourceSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void hostChecks_data();
    void hostChecks();
    void hostsGoAsTheyAreShown_data();
    void hostsGoAsTheyAreShown();
    void oneBadKeyLosesNoGoodHost();
    void refusedFiles_data();
    void refusedFiles();
    void gbkAndCarriageReturnsRead();
    void fileWithoutHostsIsNamedWhenARunStarts();
    void readsWhatWasWritten();
    void drawUrlChecks_data();
    void drawUrlChecks();
    void badDrawUrlIsNamedWithItsLottery();
    void passwordsAreNeverShown();
    void absentFileOrKeysFallBack();
    void badValueInTheFileIsNamed();
    void badHostWritesNothing();
    void unwritableFolderIsNamed();
    void readsTheSourcesOfARun();
    void confirmingSourcesAsWritten();
    void confirmingSourceThatCannotServe_data();
    void confirmingSourceThatCannotServe();
    void checksOneKnownPageOfEachSite();
    void checksEachDrawAddress();

private:
    QString dir() const { return m_dir->path() + u'/'; }
    std::unique_ptr<QTemporaryDir> m_dir;
    FetchSettings m_limits;
};

void TestSourceSettings::initTestCase()
{
    m_limits.connectTimeout = std::chrono::milliseconds(1000);
    m_limits.totalTimeout = std::chrono::milliseconds(1000);
}

void TestSourceSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSourceSettings::hostChecks_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("problem");
    QTest::newRow("name") << "draws.example.com"
                          << "";
    QTest::newRow("address and port") << "127.0.0.1:8080"
                                      << "";
    QTest::newRow("lowest and highest port") << "h:1"
                                             << "";
    QTest::newRow("highest port") << "h:65535"
                                  << "";
    QTest::newRow("IPv6 with port") << "[::1]:80"
                                    << "";
    QTest::newRow("Chinese name") << "彩票.中国"
                                  << "";
    QTest::newRow("empty") << ""
                           << "不能为空";
    QTest::newRow("scheme") << "http://draws.example.com"
                            << "只写主机名，或“https://主机名”，不写其他协议";
    QTest::newRow("path") << "draws.example.com/list"
                          << "只写主机名，不写路径（“/”及其后的部分）";
    QTest::newRow("blank inside") << "draws example.com"
                                  << "不能含空格";
    QTest::newRow("port zero") << "h:0"
                               << "端口须为1到65535之间的数字";
    QTest::newRow("port too large") << "h:65536"
                                    << "端口须为1到65535之间的数字";
    QTest::newRow("port not a number") << "h:web"
                                       << "端口须为1到65535之间的数字";
    QTest::newRow("colon without port") << "h:"
                                        << "端口须为1到65535之间的数字";
    QTest::newRow("user part") << "me@h"
                               << "不能含“@”";
    QTest::newRow("odd character") << "h*st"
                                   << "主机名含有不允许的字符“*”（只能用英文字母、数字、“-”和“.”）";
    QTest::newRow("underscore") << "draws_1.test"
                                << "主机名含有不允许的字符“_”（只能用英文字母、数字、“-”和“.”）";
    const QString longest = QString(63, 'a') + '.' + QString(63, 'b') + '.' + QString(63, 'c') + '.' + QString(61, 'd');
    QTest::newRow("253 characters") << longest << "";
    QTest::newRow("254 characters") << longest + 'd' << "主机名过长（254个字符，最多253个）";
    QTest::newRow("1000 characters") << QString(1000, 'a') << "过长（1000个字符，主机名最多253个）";
    QTest::newRow("label of 64") << QString(64, 'a') + ".test"
                                 << "主机名“" + QString(64, 'a') + ".test”不是有效的名字";
    QTest::newRow("label ending in -") << "draws-.test"
                                       << "主机名“draws-.test”不是有效的名字";
    QTest::newRow("no IPv4 address") << "999.1.1.1"
                                     << "“999.1.1.1”不是有效的IPv4地址";
    QTest::newRow("IPv6 without brackets") << "::1"
                                           << "IPv6地址须写在方括号中，如 [::1]:8080";
    QTest::newRow("IPv6 of other digits") << "[٣::1]"
                                          << "“٣::1”不是有效的IPv6地址";
    QTest::newRow("IPv6 too long") << "[1:2:3:4:5:6:7:8:9]"
                                   << "“1:2:3:4:5:6:7:8:9”不是有效的IPv6地址";
    QTest::newRow("full-width address") << "１２７.０.０.１:80"
                                        << "";
    QTest::newRow("leading dot") << ".example.com"
                                 << "主机名“.example.com”不是有效的名字";
}

void TestSourceSettings::hostChecks()
{
    QFETCH(QString, host);
    QFETCH(QString, problem);
    QCOMPARE(hostProblem(host), fixtures::noneIfEmpty(problem));
}

void TestSourceSettings::hostsGoAsTheyAreShown_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII name") << "Draws.Test:81"
                                << "Draws.Test:81";
    QTest::newRow("IPv6") << "[::1]:80"
                          << "[::1]:80";
    QTest::newRow("Chinese name") << "例子.中国"
                                  << "xn--fsqu00a.xn--fiqs8s";
    QTest::newRow("full-width address") << "１２７.０.０.１:80"
                                        << "127.0.0.1:80";
    QTest::newRow("roman numeral") << "ⅷ.com"
                                   << "viii.com";
    QTest::newRow("Chinese name over HTTPS") << "https://例子.中国:8443"
                                             << "https://xn--fsqu00a.xn--fiqs8s:8443";
    QTest::newRow("HTTPS IPv6") << "https://[::1]:8443"
                                << "https://[::1]:8443";
}

void TestSourceSettings::hostsGoAsTheyAreShown()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QCOMPARE(normalisedHost(host), shown);
    writeFile(sourceSettingsPath(dir()), "[hosts]\nfeed=" + host.toUtf8() + "\n");
    QCOMPARE(readSources(dir()).siteHost(PageSite::Feed), shown);
    QCOMPARE(readSourceSettingsFile(dir()).hosts[std::size_t(PageSite::Feed)], shown);
}

void TestSourceSettings::oneBadKeyLosesNoGoodHost()
{
    writeFile(sourceSettingsPath(dir()),
              "[hosts]\ntrend=t.test\nchart=c.test:81\ndrawlist=d.test\nfeed=127.0.0.1:0\n"
              "[draws]\ncqssc=ftp://x.test/\nshssc=http://s.test/\n");
    const SourceSettingsFile file = readSourceSettingsFile(dir());
    QCOMPARE(file.hosts, (SiteHosts{"t.test", "c.test:81", "d.test", "127.0.0.1:0"}));
    QCOMPARE(file.hostProblems, (std::array<std::optional<QString>, 4>{std::nullopt, std::nullopt, std::nullopt,
                                                                       QStringLiteral("端口须为1到65535之间的数字")}));
    QCOMPARE(file.urls, (DrawUrls{{"重庆时时彩", "ftp://x.test/"}, {"上海时时彩", "http://s.test/"}}));
    QCOMPARE(file.urlProblems.keys(), QStringList{"重庆时时彩"});
}

void TestSourceSettings::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("over 64 KB") << QByteArray("[hosts]\nfeed=f.test\n") + QByteArray(64 * 1024, ';')
                                << "过大（超过64 KB），不是本程序的设置文件";
    const QString text = QStringLiteral("[hosts]\nfeed=f.test\n");
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe") +
                                   QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
                            << "不是UTF-8或GBK文本（第1行第4字节无法识别）";
    QTest::newRow("binary") << QByteArray("[hosts]\nfeed=f.test\n\x81\x20\n", 24)
                            << "不是UTF-8或GBK文本（第3行第21字节无法识别）";
}

void TestSourceSettings::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeFile(sourceSettingsPath(dir()), bytes);
    for (const auto& read :
         std::vector<std::function<void()>>{[&] { readSourceSettingsFile(dir()); }, [&] { readSources(dir()); }}) {
        const QString message = errorOf(read);
        QVERIFY2(message.contains(sourceSettingsPath(dir())) && message.contains(reason), qPrintable(message));
    }
}

void TestSourceSettings::gbkAndCarriageReturnsRead()
{
    QStringEncoder gbk("GBK");
    writeFile(sourceSettingsPath(dir()), gbk.encode(QStringLiteral("; 手写的设置\r[hosts]\rfeed=feed.test:8000\r")));
    QCOMPARE(readSources(dir()).hosts[std::size_t(PageSite::Feed)], QStringLiteral("feed.test:8000"));
}

void TestSourceSettings::fileWithoutHostsIsNamedWhenARunStarts()
{
    writeFile(sourceSettingsPath(dir()), "[host]\nfeed=f.test\n");
    const QString message = errorOf([&] { readSources(dir()); });
    QVERIFY2(message.contains(sourceSettingsPath(dir())) && message.contains("没有 [hosts] 一节"), qPrintable(message));
}

void TestSourceSettings::readsWhatWasWritten()
{
    const SiteHosts hosts{"trend.test", "chart.test:81", "127.0.0.1:8080", "[::1]:9000"};
    writeSourceSettings(dir(), hosts);
    QCOMPARE(readSources(dir()).hosts, hosts);
    // Written again at once, with the same size: read anew, not from a cache.
    const SiteHosts changed{"trend.tesu", "chart.tesu:81", "127.0.0.1:8081", "[::1]:9001"};
    const DrawUrls urls{{"重庆时时彩", "https://draws.test/cqssc.json?d=1&n=50"},
                        {"中国福彩3D", "http://127.0.0.1:8081/3d"}};
    writeSourceSettings(dir(), changed, urls);
    QCOMPARE(readSources(dir()).hosts, changed);
    QCOMPARE(readSources(dir()).drawUrls, urls);
    QFile file(sourceSettingsPath(dir()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[hosts]\ntrend=trend.tesu\nchart=chart.tesu:81\ndrawlist=127.0.0.1:8081\n"
                                        "feed=[::1]:9001\n\n[draws]\nfc3d=http://127.0.0.1:8081/3d\npl3=\n"
                                        "cqssc=https://draws.test/cqssc.json?d=1&n=50\nshssc=\njxssc=\n"));
}

void TestSourceSettings::drawUrlChecks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");
    QTest::newRow("https with path and query") << "https://draws.example.com/api/list?lottery=cqssc&n=50"
                                               << "";
    QTest::newRow("http with port") << "http://127.0.0.1:8080/3d.txt"
                                    << "";
    QTest::newRow("scheme in capitals") << "HTTPS://draws.example.com/x"
                                        << "";
    QTest::newRow("host alone") << "draws.example.com/x"
                                << "须为以 http:// 或 https:// 开头的完整网址";
    QTest::newRow("other scheme") << "ftp://draws.example.com/x"
                                  << "须为以 http:// 或 https:// 开头的完整网址";
    QTest::newRow("no host") << "https:///x"
                             << "缺少主机名";
    QTest::newRow("bad port") << "http://h:0/x"
                              << "主机“h:0”无效：端口须为1到65535之间的数字";
    QTest::newRow("user part") << "http://me@h/x"
                               << "主机“me@h”无效：不能含“@”";
    QTest::newRow("internationalised host") << "https://例子.中国/x"
                                            << "网址中的主机名须写成punycode形式（xn--…）";
    QTest::newRow("blank inside") << "https://h/a b"
                                  << "不能含空格";
}

void TestSourceSettings::drawUrlChecks()
{
    QFETCH(QString, url);
    QFETCH(QString, problem);
    QCOMPARE(drawUrlProblem(url), fixtures::noneIfEmpty(problem));
}

void TestSourceSettings::badDrawUrlIsNamedWithItsLottery()
{
    writeFile(sourceSettingsPath(dir()),
              "[hosts]\ntrend=127.0.0.1:5\n[draws]\ncqssc=https://draws.test/a\n"
              "jxssc=draws.test/jx.json\n");
    // A run does not start on it.
    QCOMPARE(errorOf([&] { readSources(dir()); }),
             QStringLiteral("数据源设置 %1 中 jxssc（江西时时彩）的开奖数据网址“draws.test/jx.json”无效："
                            "须为以 http:// 或 https:// 开头的完整网址。")
                 .arg(sourceSettingsPath(dir())));

    writeSourceSettings(dir(), defaultSiteHosts());
    QCOMPARE(errorOf([&] {
                 writeSourceSettings(dir(), defaultSiteHosts(), {{"中国体彩排列3", "ftp://pl3.test/"}});
             }),
             QStringLiteral(
                 "中国体彩排列3的开奖数据网址“ftp://pl3.test/”无效：须为以 http:// 或 https:// 开头的完整网址。"));
    QCOMPARE(readSources(dir()).drawUrls, DrawUrls());
}

void TestSourceSettings::passwordsAreNeverShown()
{
    // Refused, as any address with a user part, but told without its password wherever it is told.
    const QString url = QStringLiteral("http://user:secret@draws.test/x");
    writeFile(sourceSettingsPath(dir()), "[hosts]\ntrend=127.0.0.1:5\n[draws]\ncqssc=" + url.toUtf8() + "\n");
    const QStringList told{
        errorOf([&] { readSources(dir()); }),
        errorOf([&] {
            writeSourceSettings(dir(), defaultSiteHosts(), {{"重庆时时彩", url}});
        }),
        checkDrawUrls({{"重庆时时彩", url}}, kToday).front().text,
        errorOf([&] {
            writeSourceSettings(dir(), {"user:secret@trend.test", "chart.test", "draws.test", "feed.test"});
        }),
    };
    for (const QString& text : told) {
        QVERIFY2(!text.contains("secret") && text.contains("user:***@"), qPrintable(text));
    }
}

void TestSourceSettings::absentFileOrKeysFallBack()
{
    QCOMPARE(readSources(dir()).hosts, defaultSiteHosts());
    writeFile(sourceSettingsPath(dir()),
              "; set by hand\n[other]\nfeed=elsewhere\n[hosts]\r\nfeed = \"feed.test:8000\"\r\n"
              "chart=\r\n");
    SiteHosts expected = defaultSiteHosts();
    expected[std::size_t(PageSite::Feed)] = "feed.test:8000";
    QCOMPARE(readSources(dir()).hosts, expected);
}

void TestSourceSettings::badValueInTheFileIsNamed()
{
    writeFile(sourceSettingsPath(dir()), "[hosts]\ndrawlist=http://draws.test/\n");
    const QString message = errorOf([&] { readSources(dir()); });
    QVERIFY2(message.contains(sourceSettingsPath(dir())) && message.contains("drawlist") &&
                 message.contains("http://draws.test/") && message.contains("协议"),
             qPrintable(message));
}

void TestSourceSettings::badHostWritesNothing()
{
    writeSourceSettings(dir(), defaultSiteHosts());
    const SiteHosts bad{"trend.test", "chart.test", "draws.test:70000", "feed.test"};
    const QString message = errorOf([&] { writeSourceSettings(dir(), bad); });
    QCOMPARE(message, QStringLiteral("时时彩开奖列表页面的主机“draws.test:70000”无效：端口须为1到65535之间的数字。"));
    QCOMPARE(readSources(dir()).hosts, defaultSiteHosts());
}

void TestSourceSettings::unwritableFolderIsNamed()
{
    const QString missing = dir() + QStringLiteral("没有的文件夹/");
    const QString message = errorOf([&] { writeSourceSettings(missing, defaultSiteHosts()); });
    QVERIFY2(message.startsWith(QStringLiteral("无法保存数据源设置 ") + sourceSettingsPath(missing)),
             qPrintable(message));
}

void TestSourceSettings::readsTheSourcesOfARun()
{
    writeFile(sourceSettingsPath(dir()), "[hosts]\ntrend=127.0.0.1:5\n[draws]\nshssc=http://127.0.0.1:5/sh.json\n");
    const Sources sources = readSources(dir());
    QCOMPARE(sources.drawUrl("上海时时彩"), QStringLiteral("http://127.0.0.1:5/sh.json"));
    QCOMPARE(sources.drawUrl("重庆时时彩"), QString());
    QCOMPARE(sources.siteHost(PageSite::Trend), QStringLiteral("127.0.0.1:5"));
    QCOMPARE(sources.siteHost(PageSite::Chart), defaultSiteHost(PageSite::Chart));
    QCOMPARE(sources.pageUrl(PageSite::Trend, "/x"), QStringLiteral("http://127.0.0.1:5/x"));
}

void TestSourceSettings::confirmingSourcesAsWritten()
{
    const QString k3D = QStringLiteral("中国福彩3D");
    const QString kPl3 = QStringLiteral("中国体彩排列3");
    writeSourceSettings(dir(), defaultSiteHosts(), {}, {}, {{k3D, "zhcw"}, {kPl3, "17500"}, {"重庆时时彩", ""}});
    // Only the lotteries that have one are written.
    QVERIFY2(fixtures::readFileText(sourceSettingsPath(dir())).endsWith("\n[confirm]\nfc3d=zhcw\npl3=17500\n"),
             qPrintable(fixtures::readFileText(sourceSettingsPath(dir()))));
    QCOMPARE(readSourceSettingsFile(dir()).confirmations, (SourceChoices{{k3D, "zhcw"}, {kPl3, "17500"}}));
    const Sources sources = readSources(dir());
    QCOMPARE(sources.confirmingSource(k3D)->name, QStringLiteral("中彩网"));
    QCOMPARE(sources.confirmingSource(kPl3)->name, QStringLiteral("17500全部历史"));
    QCOMPARE(sources.confirmingSource("重庆时时彩"), nullptr);

    writeSourceSettings(dir(), defaultSiteHosts());
    QVERIFY(!fixtures::readFileText(sourceSettingsPath(dir())).contains("[confirm]"));
    QCOMPARE(readSources(dir()).confirmingSource(k3D), nullptr);
}

void TestSourceSettings::confirmingSourceThatCannotServe_data()
{
    QTest::addColumn<QByteArray>("confirm");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no such source") << QByteArray("fc3d=nowhere")
                                    << "[confirm] fc3d（中国福彩3D）的来源“nowhere”不存在（可用开奖来源的 id）";
    QTest::newRow("a source of another lottery")
        << QByteArray("pl3=zhcw") << "[confirm] pl3（中国体彩排列3）的来源“zhcw”不提供这种彩票的开奖";
    QTest::newRow("site pages are no described source")
        << QByteArray("cqssc=pages") << "[confirm] cqssc（重庆时时彩）的来源“pages”不存在";
}

void TestSourceSettings::confirmingSourceThatCannotServe()
{
    QFETCH(QByteArray, confirm);
    QFETCH(QString, refusal);
    writeFile(sourceSettingsPath(dir()), "[hosts]\ntrend=trend.test\n[confirm]\n" + confirm + "\n");
    const QString message = errorOf([&] { readSources(dir()); });
    QVERIFY2(message.contains(sourceSettingsPath(dir())) && message.contains(refusal), qPrintable(message));
}

void TestSourceSettings::checksOneKnownPageOfEachSite()
{
    fixtures::LocalHttpServer server;
    server.serve("/trend/analyse3d.do?operator=codeTrend", "page");
    server.failWithStatus("/Pls/ZongheZs-200.html", 404);
    server.serve("/static/ssc/newlyopenlist.xml", "<xml/>");
    const QString host = server.hostAndPort();
    const std::vector<SiteCheck> checks = checkSites({host, host, "bad host", host}, kToday, m_limits);
    QStringList results;
    for (const SiteCheck& check : checks)
        results << siteKey(check.site) + u' ' + (check.reachable ? "+" : "-") + u' ' + check.text;
    QCOMPARE(results, (QStringList{"trend + 可以连接", "chart - 服务器答复 HTTP 404", "drawlist - 主机无效：不能含空格",
                                   "feed + 可以连接"}));
    QStringList requests = server.requests();
    requests.sort();
    QCOMPARE(requests, (QStringList{"/Pls/ZongheZs-200.html", "/static/ssc/newlyopenlist.xml",
                                    "/trend/analyse3d.do?operator=codeTrend"}));
    // Nothing of the check is kept: no settings file, no scratch page.
    QVERIFY(!QFile::exists(sourceSettingsPath(dir())));
}

void TestSourceSettings::checksEachDrawAddress()
{
    fixtures::LocalHttpServer server;
    server.serve("/cq.json", R"({"data":[{"expect":"20261209119","opencode":"1,2,3,4,5"},)"
                             R"({"expect":"20261209120","opencode":"5,4,3,2,1"},{"expect":"x"}]})");
    server.failWithStatus("/sh.json", 404);
    const QString base = "http://" + server.hostAndPort();
    QStringList results;
    for (const DrawUrlCheck& check : checkDrawUrls(
             {{"重庆时时彩", base + "/cq.json"}, {"上海时时彩", base + "/sh.json"}, {"中国福彩3D", "3d.test/x"}},
             kToday, m_limits))
        results << check.lottery + u' ' + (check.readable ? "+" : "-") + u' ' + check.text;
    QCOMPARE(results, (QStringList{"中国福彩3D - 网址无效：须为以 http:// 或 https:// 开头的完整网址",
                                   "重庆时时彩 + 共2期，最新第20261209120期；1行无法识别（第3行：期号“x”不是数字）",
                                   "上海时时彩 - 开奖数据网址无法下载（服务器答复 HTTP 404）"}));
}

QTEST_GUILESS_MAIN(TestSourceSettings)
#include "test_source_settings.moc"
