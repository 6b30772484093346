/*
 * Opens a real serial device for reading, throws away what arrives and tells whether carrier
 * detect is high. Open configures and opens a QSerialPort, then hands it to the object, whose
 * constructor connects the port's signals. From there the event loop drives reading through
 * DrainInput, while IsCarrierHigh asks the port for its pins at each call. When the device is
 * lost, the error handler closes the port, and the isOpen checks in the other methods turn that
 * into a low carrier and no further reads.
 */
#include "QtSerialLine.h"

#include "Diagnostics.h"
#include "OperatorMessage.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

QSerialPort::Parity ToParity(char letter) {
    switch (letter) {
    case 'e':
        return QSerialPort::EvenParity;
    case 'o':
        return QSerialPort::OddParity;
    default: // 'n' and no letter at all
        return QSerialPort::NoParity;
    }
}

// Reads the error the port currently holds, so it must be called before anything clears or
// replaces that error.
QString OpenErrorText(const QSerialPort& port) {
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return SystemErrorText(ENOENT);
    case QSerialPort::PermissionError:
        return QCoreApplication::translate("CSerialLink",
                                           "permission denied or in use by another program");
    case QSerialPort::UnsupportedOperationError:
        return QCoreApplication::translate("CSerialLink", "refuses the line settings");
    default:
        return port.errorString();
    }
}

} // namespace

std::unique_ptr<CQtSerialLine> CQtSerialLine::Open(const std::string& device,
                                                   const CLineParameters& line, QString* why) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(device));
    // Applied by open(), which fails when the device refuses one of them.
    port->setBaudRate(static_cast<qint32>(line.m_lBitRate));
    port->setParity(ToParity(line.m_cParity));
    // The cast works because Qt's DataBits values equal the bit counts, 8 being Data8.
    // ParseSettingsString lets through 5 to 8 only.
    port->setDataBits(static_cast<QSerialPort::DataBits>(line.m_nDataBits));
    port->setStopBits(line.m_nStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadOnly)) {
        Report("cannot open serial device %s: %s\n", device.c_str(),
               port->errorString().toLocal8Bit().constData());
        if (why)
            *why = OpenErrorText(*port);
        return nullptr;
    }
    // Whatever the device received before it was ours is not for us.
    port->clear(QSerialPort::Input);
    std::unique_ptr<CQtSerialLine> result(new CQtSerialLine(std::move(port), device));
    result->DrainInput();
    return result;
}

CQtSerialLine::CQtSerialLine(std::unique_ptr<QSerialPort> pPort, std::string strDevice)
    : m_pPort(std::move(pPort)), m_strDevice(std::move(strDevice)) {
    // The port is also the context object of both connections, so they end when the port is
    // destroyed, which happens together with this object.
    QSerialPort* port = m_pPort.get();
    QObject::connect(port, &QSerialPort::readyRead, port, [this] { DrainInput(); });
    // A device that went away (unplugged: ResourceError) or hung up (reads end of file at every
    // wake-up: ReadError, which would keep the event loop spinning) is closed for good, once
    // the port has finished its own handling.
    QObject::connect(
        port, &QSerialPort::errorOccurred, port,
        [this](QSerialPort::SerialPortError error) {
            const bool gone =
                error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
            // The handler is queued, so a second error can arrive after the first has closed the
            // port. It stops here, and the loss is reported once.
            if (!gone || !m_pPort->isOpen())
                return;
            Report("serial device %s %s; its carrier reads low from now on\n", m_strDevice.c_str(),
                   error == QSerialPort::ResourceError ? "disappeared" : "hung up");
            m_pPort->close();
        },
        Qt::QueuedConnection);
}

CQtSerialLine::~CQtSerialLine() = default;

bool CQtSerialLine::IsOpen() const {
    return m_pPort->isOpen();
}

bool CQtSerialLine::IsCarrierHigh() {
    if (!m_pPort->isOpen())
        return false;
    // pinoutSignals has no success result of its own, so failure is read from error(). An older
    // error left in place would be taken for a failure of this call.
    m_pPort->clearError();
    const QSerialPort::PinoutSignals lines = m_pPort->pinoutSignals();
    if (m_pPort->error() != QSerialPort::NoError) {
        // The flag is not reset, so the message appears once per object however often the carrier
        // is asked for.
        if (!m_bCarrierErrorReported)
            Report("serial device %s cannot report carrier detect: %s\n", m_strDevice.c_str(),
                   m_pPort->errorString().toLocal8Bit().constData());
        m_bCarrierErrorReported = true;
        m_pPort->clearError();
        return false;
    }
    return lines.testFlag(QSerialPort::DataCarrierDetectSignal);
}

void CQtSerialLine::DrainInput() {
    // After the port is closed the byte count keeps its last value.
    if (m_pPort->isOpen())
        m_nDroppedBytes += m_pPort->readAll().size();
}
