// One GET with the player's HTTP downloader, as the server watchdog or the settings page make it.
//   kt_http_get <address> [target file] [attachment folder]
// Prints the status, the reply headers and what the call gave (the body kept in memory, the saved
// attachment's path or the byte count of the target file).
#include <QCoreApplication>

#include <cstdio>

#include "remote/http/HTTPClient.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kt_http_get <address> [target file] [attachment folder]\n");
        return 2;
    }
    CHTTPClient client;
    client.m_strTargetFile = args.value(2);
    client.m_strAttachmentFolder = args.value(3);
    const bool bOk = client.DownloadFile(args[1]);
    std::printf("result %s, status %ld, error %u %s\n", bOk ? "true" : "false", client.GetStatusCode(),
                client.GetLastError(), qUtf8Printable(client.GetLastErrorText()));
    std::printf("%s", client.GetHeaders().constData());
    std::printf("count %d\n", client.GetResultCount());
    std::fwrite(client.GetResult().constData(), 1, static_cast<size_t>(client.GetResult().size()), stdout);
    std::printf("\n");
    return bOk ? 0 : 1;
}
