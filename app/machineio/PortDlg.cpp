/*
 * Shows an output card as sixteen input and sixteen output check boxes and keeps the inputs
 * current with a timer. Each tick reads the card, copies its flags into the input boxes and starts
 * the timer again. A click on an output box goes the other way, through OnOutputClicked to the
 * card. Without a card the window still opens, its input boxes stay clear and clicks on the
 * outputs have no effect.
 */
#include "PortDlg.h"

#include "OutputCard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString InputLabel(int n) {
    // The first box's label carries a trailing blank.
    return n == 0 ? QStringLiteral("00# ") : QString::asprintf("%02d#", n);
}

QString OutputLabel(int n) {
    switch (n) {
    case 0:
        return CPortDlg::tr("00#- 1#CCD OK");
    case 1:
        return CPortDlg::tr("01#- 1#CCD NG");
    case 2:
        return CPortDlg::tr("02#- 2#CCD OK");
    case 3:
        return CPortDlg::tr("03#- 2#CCD NG");
    case 4:
        return CPortDlg::tr("04#- 3#CCD OK");
    case 5:
        return CPortDlg::tr("05#- 3#CCD NG");
    case 6:
        return CPortDlg::tr("06#- Measured OK");
    case 7:
        return CPortDlg::tr("07#- Measured NG");
    default:
        return QString::asprintf("%02d#", n);
    }
}

// Two columns of eight boxes.
void PlaceBoxes(QGroupBox* group, QCheckBox* const* boxes) {
    auto* grid = new QGridLayout(group);
    // Fills the left column first: box 3 goes to row 3, column 0, and box 11 to row 3, column 1.
    for (int n = 0; n < 16; ++n)
        grid->addWidget(boxes[n], n % 8, n / 8);
}

} // namespace

CPortDlg::CPortDlg(COutputCard* card, QWidget* parent)
    : QDialog(parent), m_pCard(card), m_pRefresh(new QTimer(this)) {
    setWindowTitle(tr("Port Settings"));
    setModal(false);

    auto* inputs = new QGroupBox(tr("Signal inputs"), this);
    auto* outputs = new QGroupBox(tr("Signal outputs"), this);
    for (int n = 0; n < 16; ++n) {
        m_pInputs[n] = new QCheckBox(InputLabel(n), inputs);
        m_pOutputs[n] = new QCheckBox(OutputLabel(n), outputs);
        // Qt emits clicked for user actions but not for setChecked, so setting a box from code
        // switches no line. The lambda copies n because the loop has ended by the time a click
        // arrives.
        connect(m_pOutputs[n], &QCheckBox::clicked, this,
                [this, n](bool on) { OnOutputClicked(n, on); });
    }
    PlaceBoxes(inputs, m_pInputs);
    PlaceBoxes(outputs, m_pOutputs);

    auto* leave = new QPushButton(tr("Exit"), this);
    connect(leave, &QPushButton::clicked, this, &QDialog::close);

    // A simulated card's outputs drive nothing: the operator testing them must know.
    auto* simulated =
        new QLabel(tr("SIMULATED: the output card is simulated and drives nothing"), this);
    simulated->setObjectName("SimulatedCard");
    simulated->setStyleSheet("color: #c00000; font-weight: bold;");
    simulated->setVisible(card && card->IsSimulated());

    auto* groups = new QHBoxLayout;
    groups->addWidget(inputs);
    groups->addWidget(outputs);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(simulated);
    buttons->addStretch();
    buttons->addWidget(leave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // Single-shot and re-armed at the end of each tick, so ticks never pile up.
    m_pRefresh->setSingleShot(true);
    connect(m_pRefresh, &QTimer::timeout, this, &CPortDlg::OnRefresh);
    m_pRefresh->start(kRefreshMs);
}

void CPortDlg::OnRefresh() {
    m_pRefresh->stop();
    if (m_pCard)
        m_pCard->RefreshInputs();
    // Runs after a failed read too: the card then keeps its old flags, so the boxes show the last
    // good reading. An input box that the operator clicked is set back here on the next tick.
    for (int n = 0; n < 16; ++n)
        m_pInputs[n]->setChecked(m_pCard && m_pCard->GetInputState(n));
    m_pRefresh->start(kRefreshMs);
}

void CPortDlg::OnOutputClicked(int bit, bool on) {
    // The result is not shown: the box keeps the state the operator gave it.
    if (m_pCard)
        m_pCard->SetOutputBit(bit, on);
}
