#include "core/acquire/page_fetch.h"
#include "core/acquire/source_hosts.h"
#include "support/local_http_server.h"
#include "support/page_fixtures.h"

#include <QTest>
#include <memory>

using namespace fixtures;

class TestPageFetch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fetchFailureIsNamed_data();
    void fetchFailureIsNamed();
    void compressedAnswersAreUndone_data();
    void compressedAnswersAreUndone();
    void fetchKeepsThePageByteForByte();
    void httpsVerifiesTheCertificate();
    void pagesComeInOrderOverFewConnections_data();
    void pagesComeInOrderOverFewConnections();

private:
    std::unique_ptr<LocalHttpServer> m_server;
    // What every fetcher here keeps to: short time-outs.
    FetchSettings m_limits;
};

void TestPageFetch::init()
{
    m_server = std::make_unique<LocalHttpServer>();
    m_limits.connectTimeout = std::chrono::milliseconds(1000);
    m_limits.totalTimeout = std::chrono::milliseconds(1000);
}

void TestPageFetch::cleanup()
{
    m_server.reset();
}

void TestPageFetch::fetchFailureIsNamed_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("404") << "404"
                         << "服务器答复 HTTP 404";
    QTest::newRow("500") << "500"
                         << "服务器答复 HTTP 500";
    QTest::newRow("closed without an answer") << "close"
                                              << "连接中断";
    QTest::newRow("stalled past the time-out") << "stall"
                                               << "等待超时";
    QTest::newRow("nobody listening") << "refused"
                                      << "无法连接 127.0.0.1:";
    QTest::newRow("an ftp address") << "ftp address"
                                    << "网址只能以http://或https://开头";
    // The address was fine: the server sent it elsewhere.
    QTest::newRow("redirected to ftp") << "ftp"
                                       << "服务器把请求重定向到“ftp://127.0.0.1/page”";
    QTest::newRow("redirected to a local file") << "file"
                                                << "重定向到“file:///etc/passwd”，而只能重定向到http://或https://网址";
    QTest::newRow("redirected with a password") << "password"
                                                << "重定向到“ftp://user:***@127.0.0.1/page”";
    QTest::newRow("compressed but broken") << "broken gzip"
                                           << "压缩内容无法解开";
    QTest::newRow("larger than the cap") << "large"
                                         << "页面过大";
}

void TestPageFetch::fetchFailureIsNamed()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QString path = QStringLiteral("/page");
    QString host = m_server->hostAndPort();
    if (failure == QLatin1String("404"))
        m_server->failWithStatus(path, 404);
    else if (failure == QLatin1String("500"))
        m_server->failWithStatus(path, 500);
    else if (failure == QLatin1String("close"))
        m_server->closeWithoutAnswer(path);
    else if (failure == QLatin1String("stall"))
        m_server->stall(path);
    else if (failure == QLatin1String("ftp"))
        m_server->redirect(path, "ftp://127.0.0.1/page");
    else if (failure == QLatin1String("file"))
        m_server->redirect(path, "file:///etc/passwd");
    else if (failure == QLatin1String("password"))
        m_server->redirect(path, "ftp://user:secret@127.0.0.1/page");
    else if (failure == QLatin1String("broken gzip"))
        m_server->serveEncoded(path, gzipped("<html>draws</html>").chopped(12) + "not gzip", "gzip");
    else if (failure == QLatin1String("large"))
        m_server->serve(path, QByteArray(int(m_limits.maxBytes) + 1, 'x'));
    else
        host = LocalHttpServer().hostAndPort();  // gone again at once

    const QString scheme =
        failure == QLatin1String("ftp address") ? QStringLiteral("ftp://") : QStringLiteral("http://");
    try {
        PageFetcher(m_limits).fetch(scheme + host + path);
        QFAIL("the download should have failed");
    } catch (const FetchError& e) {
        QVERIFY2(e.message().contains(reason) && !e.message().contains(QLatin1String("secret")),
                 qPrintable(e.message()));
    }
}

void TestPageFetch::compressedAnswersAreUndone_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("x-gzip") << QByteArray("x-gzip");
}

void TestPageFetch::compressedAnswersAreUndone()
{
    // Sent compressed whether asked or not, as some servers do.
    QFETCH(QByteArray, encoding);
    const QByteArray page = QByteArray("<p>\xbf\xaa\xbd\xb1</p>\n").repeated(200);
    m_server->serveEncoded(QStringLiteral("/z"), gzipped(page), encoding);
    QCOMPARE(PageFetcher(m_limits).fetch(siteUrl(m_server->hostAndPort(), QStringLiteral("/z"))), page);
}

void TestPageFetch::fetchKeepsThePageByteForByte()
{
    const QByteArray page("<p>\xbf\xaa\xbd\xb1</p>\r\n\tline two\n\0tail", 28);
    m_server->serve(QStringLiteral("/p?d=1"), page);
    QCOMPARE(PageFetcher(m_limits).fetch(siteUrl(m_server->hostAndPort(), QStringLiteral("/p?d=1"))), page);
    QCOMPARE(m_server->requests(), QStringList{"/p?d=1"});
}

void TestPageFetch::httpsVerifiesTheCertificate()
{
    FetchSettings limits = m_limits;
    limits.caFile = LocalHttpServer::tlsAuthorityFile();
    LocalHttpServer trusted(LocalHttpServer::Tls::Trusted);
    LocalHttpServer stranger(LocalHttpServer::Tls::Stranger);
    trusted.serve("/p", "over TLS");
    stranger.serve("/p", "from a stranger");
    QVERIFY(isHttpsHost(trusted.hostAndPort()));

    QCOMPARE(PageFetcher(limits).fetch(siteUrl(trusted.hostAndPort(), "/p")), QByteArray("over TLS"));
    // A certificate no authority vouches for is refused, naming the host, and nothing is read.
    QString failure;
    try {
        PageFetcher(limits).fetch(siteUrl(stranger.hostAndPort(), "/p"));
    } catch (const FetchError& e) {
        failure = e.message();
    }
    QVERIFY2(failure.startsWith(stranger.hostAndPort().mid(8) + QStringLiteral(" 的证书未通过验证")),
             qPrintable(failure));
    QVERIFY(stranger.requests().isEmpty());
}

void TestPageFetch::pagesComeInOrderOverFewConnections_data()
{
    // What the requests ask for themselves (0: nothing), and what holds.
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("perHost");
    QTest::newRow("the settings' places") << 0 << m_limits.perHost;
    QTest::newRow("a source that wants one at a time") << 1 << 1;
    QTest::newRow("a source that allows two") << 2 << 2;
    QTest::newRow("never beyond the settings") << m_limits.perHost + 2 << m_limits.perHost;
}

void TestPageFetch::pagesComeInOrderOverFewConnections()
{
    // Every answer comes late, and the earlier pages later than the others: the fetcher still
    // hands them out in the order asked for, a few at a time over kept-alive connections.
    QFETCH(int, asked);
    QFETCH(int, perHost);
    m_server->setDelay(std::chrono::milliseconds(30));
    QStringList paths;
    for (int k = 0; k < 20; ++k) {
        paths << QStringLiteral("/p%1").arg(k);
        m_server->serve(paths.last(), paths.last().toUtf8());
    }
    PageFetcher fetcher(m_limits);
    RequestOptions options;
    options.perHost = asked;
    std::vector<int> tickets;
    for (const QString& path : paths)
        tickets.push_back(fetcher.request(siteUrl(m_server->hostAndPort(), path), options));
    for (int k = 0; k < 20; ++k)
        QCOMPARE(fetcher.take(tickets[std::size_t(k)]), paths[k].toUtf8());
    QCOMPARE(m_server->mostAtOnce(), perHost);
    QCOMPARE(m_server->connections(), perHost);
    QCOMPARE(fetcher.connectionsOpened(), long(perHost));
}

QTEST_GUILESS_MAIN(TestPageFetch)
#include "test_page_fetch.moc"
