// torvane-plant: the plant dashboard. Watches every station publishing under torvane/ on one
// broker.   torvane-plant [--broker host:port] [--lang zh|en]
#include "PlantSettings.h"
#include "PlantSubscriber.h"
#include "PlantWindow.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string broker = "127.0.0.1:1883";
    bool chinese = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--broker") && i + 1 < argc)
            broker = argv[++i];
        else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            chinese = !std::strcmp(argv[++i], "zh");
        else {
            std::fprintf(stderr, "usage: torvane-plant [--broker host:port] [--lang zh|en]\n");
            return 2;
        }
    }
    std::string host;
    int port = 0;
    if (!ParseBrokerAddress(broker, host, port)) {
        std::fprintf(stderr, "torvane-plant: %s is not host:port\n", broker.c_str());
        return 2;
    }
    QTranslator translator;
    if (chinese && translator.load(":/i18n/torvane_zh.qm"))
        app.installTranslator(&translator);

    CPlantWindow window;
    CPlantSubscriber subscriber(QString::fromStdString(host), port);
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window, &CPlantWindow::OnMessage);
    QObject::connect(&subscriber, &CPlantSubscriber::ConnectionChanged, &window,
                     &CPlantWindow::OnConnectionChanged);
    if (!subscriber.Start()) {
        std::fprintf(stderr, "torvane-plant: cannot start the MQTT client\n");
        return 1;
    }
    window.show();
    return app.exec();
}
