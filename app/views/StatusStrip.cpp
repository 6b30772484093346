#include "StatusStrip.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

// A label that shows the longest of its texts that fits its width, the last one elided when
// none does; the first text is its tooltip.
class CFittingLabel : public QLabel {
public:
    explicit CFittingLabel(QWidget* parent) : QLabel(parent) {}

    void SetTexts(const QStringList& texts) {
        m_texts = texts;
        setToolTip(texts.value(0));
        updateGeometry();
        Fit();
    }
    QString FullText() const { return m_texts.value(0); }
    // The room the whole text asks for, and the short one as the least, whichever is shown.
    QSize sizeHint() const override { return HintFor(m_texts.value(0)); }
    QSize minimumSizeHint() const override { return HintFor(m_texts.value(m_texts.size() - 1)); }
    const QStringList& Texts() const { return m_texts; }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            updateGeometry(); // the hints follow the font the skin gives
            Fit();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    QSize HintFor(const QString& text) const {
        const QSize hint = QLabel::sizeHint();
        if (m_texts.isEmpty())
            return hint;
        return {fontMetrics().horizontalAdvance(text) + 2, hint.height()};
    }
    void Fit() {
        QString shown;
        for (const QString& text : m_texts) {
            shown = text;
            if (fontMetrics().horizontalAdvance(text) <= width())
                break;
        }
        shown = fontMetrics().elidedText(shown, Qt::ElideRight, width());
        if (text() != shown)
            setText(shown);
    }

    QStringList m_texts;
};

CStatusStrip::CStatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusStrip");
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(32, 32, 32));
    colours.setColor(QPalette::WindowText, QColor(235, 235, 235));
    setPalette(colours);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(8);
    m_pOperator = AddLabel("StripOperator");
    m_pCameras = AddLabel("StripCameras");
    m_pTargets = AddLabel("StripTargets");
    m_pTrigger = AddLabel("StripTrigger");
    m_pInspection = new CFittingLabel(this);
    m_pInspection->setObjectName("StripInspection");
    m_pInspection->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pInspection);
    m_pIoLink = new CFittingLabel(this);
    m_pIoLink->setObjectName("StripIoLink");
    m_pIoLink->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pIoLink);
    m_pIoLink->hide();
    m_pPlcLink = new CFittingLabel(this);
    m_pPlcLink->setObjectName("StripPlcLink");
    m_pPlcLink->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pPlcLink);
    m_pPlcLink->hide();
    m_pReadout = AddLabel("StripReadout");
    m_pPartLog = new CFittingLabel(this);
    m_pPartLog->setObjectName("StripPartLog");
    m_pPartLog->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pPartLog);
    m_pPartLog->hide(); // until the part log says its state
    m_pSimulated = new CFittingLabel(this);
    m_pSimulated->setObjectName("StripSimulated");
    m_pSimulated->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pSimulated, 1);
    // The cameras' states keep their room; the note of simulated devices gives way first.
    m_pCameras->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_pSimulated->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pClock = AddLabel("StripClock");
    m_pSimulated->hide();
    SetOperator(QString());
    SetTargetsLocked(false);
    SetInspection(false, QString());
}

QLabel* CStatusStrip::AddLabel(const char* name, int stretch) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    // By default QLabel guesses the format and could read a name that contains tags as rich text;
    // plain text shows it as written.
    label->setTextFormat(Qt::PlainText);
    // Needs the QHBoxLayout to be set on the strip already, so the constructor creates it before
    // the first label.
    static_cast<QHBoxLayout*>(layout())->addWidget(label, stretch);
    return label;
}

void CStatusStrip::SetText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

void CStatusStrip::SetOperator(const QString& name) {
    SetText(m_pOperator,
            name.isEmpty() ? tr("No operator logged in") : tr("Operator: %1").arg(name));
}

void CStatusStrip::SetCameras(const QString& text) {
    SetText(m_pCameras, text);
}

void CStatusStrip::SetTargetsLocked(bool locked) {
    SetText(m_pTargets, locked ? tr("Targets locked") : tr("Targets not locked"));
}

void CStatusStrip::SetTriggerLine(bool high) {
    SetText(m_pTrigger, high ? tr("Trigger line: high") : tr("Trigger line: low"));
}

void CStatusStrip::SetInspection(bool on, const QString& trigger) {
    // Short of room, the trigger alone: the pane gives way before the cameras' states do.
    SetFittingTexts(m_pInspection, on ? QStringList{tr("Inspect: %1").arg(trigger), trigger}
                                      : QStringList{tr("Inspect: off")});
}

void CStatusStrip::SetIoLink(EIoLinkPane state, qint64 sinceMs) {
    const QString since = QDateTime::fromMSecsSinceEpoch(sinceMs).toString("HH:mm:ss");
    QStringList texts; // the whole text, and the short one where the room is short
    switch (state) {
    case EIoLinkPane::kNone:
        break;
    case EIoLinkPane::kConnecting:
        texts = {tr("I/O link: connecting"), tr("I/O: connecting")};
        break;
    case EIoLinkPane::kConnected:
        texts = {tr("I/O link: connected"), tr("I/O: OK")};
        break;
    case EIoLinkPane::kLost:
        texts = {tr("I/O link: lost since %1").arg(since), tr("I/O lost %1").arg(since)};
        break;
    }
    SetFittingTexts(m_pIoLink, texts);
    // A lost link stands out: the verdicts do not reach the machine. (A style sheet, since the
    // skin's label colour overrides a palette.)
    const QString style = state == EIoLinkPane::kLost ? "color: #ff6e6e;" : "";
    if (m_pIoLink->styleSheet() != style)
        m_pIoLink->setStyleSheet(style);
    m_pIoLink->setVisible(!texts.isEmpty());
}

void CStatusStrip::SetPlcLink(EPlcLinkPane state, qint64 sinceMs) {
    const QString since = QDateTime::fromMSecsSinceEpoch(sinceMs).toString("HH:mm:ss");
    QStringList texts;
    switch (state) {
    case EPlcLinkPane::kNone:
        break;
    case EPlcLinkPane::kFailed:
        texts = {tr("PLC link: cannot listen"), tr("PLC: no server")};
        break;
    case EPlcLinkPane::kListening:
        texts = {tr("PLC link: waiting for the PLC"), tr("PLC: waiting")};
        break;
    case EPlcLinkPane::kConnected:
        texts = {tr("PLC link: connected"), tr("PLC: OK")};
        break;
    case EPlcLinkPane::kLost:
        // Down to no time at all: the strip is full with a remote module's pane beside it.
        texts = {tr("PLC link: lost since %1").arg(since), tr("PLC lost %1").arg(since),
                 tr("PLC lost")};
        break;
    }
    SetFittingTexts(m_pPlcLink, texts);
    const bool trouble = state == EPlcLinkPane::kLost || state == EPlcLinkPane::kFailed;
    const QString style = trouble ? "color: #ff6e6e;" : "";
    if (m_pPlcLink->styleSheet() != style)
        m_pPlcLink->setStyleSheet(style);
    m_pPlcLink->setVisible(!texts.isEmpty());
}

void CStatusStrip::SetFittingTexts(CFittingLabel* label, const QStringList& texts) {
    if (texts != label->Texts())
        label->SetTexts(texts);
}

void CStatusStrip::SetReadout(const QString& text) {
    SetText(m_pReadout, text);
}

void CStatusStrip::SetSimulated(const QString& text, const QString& shortText) {
    QStringList texts{text};
    if (!shortText.isEmpty())
        texts << shortText;
    if (texts != m_pSimulated->Texts()) // repaints only on a change
        m_pSimulated->SetTexts(texts);
    m_pSimulated->setVisible(!text.isEmpty());
}

void CStatusStrip::SetClock(const QString& text) {
    SetText(m_pClock, text);
}

void CStatusStrip::SetPartLog(const QString& text, bool trouble) {
    // A log that writes says so briefly (the strip is full at 1024 pixels); trouble is said
    // whole, a long reason elided rather than pushing the clock off the strip. The whole text
    // is the tooltip either way.
    SetFittingTexts(m_pPartLog, trouble ? QStringList{text} : QStringList{tr("Log OK")});
    m_pPartLog->setToolTip(text);
    m_pPartLog->setMaximumWidth(trouble ? 420 : QWIDGETSIZE_MAX);
    m_pPartLog->setVisible(!text.isEmpty());
    if (trouble == m_pPartLog->property("trouble").toBool())
        return;
    m_pPartLog->setProperty("trouble", trouble);
    m_pPartLog->setAutoFillBackground(trouble); // red only in trouble, else the strip's own
    QPalette colours = palette();
    if (trouble) {
        colours.setColor(QPalette::Window, QColor(208, 0, 0));
        colours.setColor(QPalette::WindowText, Qt::white);
    }
    m_pPartLog->setPalette(colours);
}

QString CStatusStrip::PartLogText() const {
    return m_pPartLog->toolTip();
}
bool CStatusStrip::PartLogInTrouble() const {
    return m_pPartLog->property("trouble").toBool();
}

QString CStatusStrip::OperatorText() const {
    return m_pOperator->text();
}
QString CStatusStrip::CamerasText() const {
    return m_pCameras->text();
}
QString CStatusStrip::TargetsText() const {
    return m_pTargets->text();
}
QString CStatusStrip::TriggerText() const {
    return m_pTrigger->text();
}
QString CStatusStrip::InspectionText() const {
    return m_pInspection->FullText();
}
QString CStatusStrip::IoLinkText() const {
    return m_pIoLink->isHidden() ? QString() : m_pIoLink->FullText();
}
QString CStatusStrip::PlcLinkText() const {
    return m_pPlcLink->isHidden() ? QString() : m_pPlcLink->FullText();
}
QString CStatusStrip::ReadoutText() const {
    return m_pReadout->text();
}
QString CStatusStrip::SimulatedText() const {
    return m_pSimulated->FullText();
}
QString CStatusStrip::SimulatedShownText() const {
    return m_pSimulated->text();
}
QString CStatusStrip::ClockText() const {
    return m_pClock->text();
}

void CStatusStrip::SetPlantLinkNotice(const QString& notice) {
    SetPlantLink(PlantLinkText());
    m_pPlantLink->setToolTip(notice);
}

void CStatusStrip::SetPlantLink(const QString& text) {
    if (!m_pPlantLink) { // made on first use, before the clock
        m_pPlantLink = new QLabel(this);
        m_pPlantLink->setObjectName("StripPlantLink");
        m_pPlantLink->setTextFormat(Qt::PlainText);
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->insertWidget(row->indexOf(m_pClock), m_pPlantLink);
    }
    SetText(m_pPlantLink, text);
    m_pPlantLink->setVisible(!text.isEmpty());
}

QString CStatusStrip::PlantLinkText() const {
    return m_pPlantLink ? m_pPlantLink->text() : QString();
}
