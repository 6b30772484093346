/*
 * Builds the page's controls in code and keeps the head pattern on show in step with its file.
 * Filling happens in two stages: OnInitDialog sets the radio buttons at once, then a single-shot
 * timer runs OnTimer, which reads the score and fits the frame. Apply goes the other way, from the
 * live image through a temporary model to the file, loads that file back into the settings, and
 * restarts the same timer so the page shows what was loaded.
 */
#include "TchPageOther.h"

#include "HeadPattern.h"
#include "HeadPatternView.h"
#include "PatternFit.h"
#include "ProductSettings.h"
#include "TchWidgets.h"
#include "TeachViews.h"
#include "ValueForms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

CTchPageOther::CTchPageOther(CProductSettings* settings, CTeachViews* views)
    : CTchPage(settings, views, tr("Other Settings")) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(BuildHeadGroup(), 0, Qt::AlignTop);
    layout->addStretch();

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &CTchPageOther::OnTimer);
}

QWidget* CTchPageOther::BuildHeadGroup() {
    auto* group = new QGroupBox(tr("Head (top) CCD1"));
    auto* column = new QVBoxLayout(group);

    auto* shapeBox = new QGroupBox(tr("Head shape"));
    auto* shapeRow = new QHBoxLayout(shapeBox);
    auto* shapes = new QButtonGroup(this);
    const QString names[] = {tr("Round"), tr("Polygon"), tr("Square"), tr("Other")};
    // The loop index is the button's id and also the m_nHeadShape value it stands for, so the
    // order of the names matters: 2 selects "Square".
    for (int n = 0; n < 4; ++n) {
        m_pShapes[n] = new QRadioButton(names[n]);
        shapes->addButton(m_pShapes[n], n);
        shapeRow->addWidget(m_pShapes[n]);
    }
    column->addWidget(shapeBox);

    auto* lightBox = new QGroupBox(tr("Head brightness"));
    auto* lightRow = new QHBoxLayout(lightBox);
    auto* lights = new QButtonGroup(this);
    m_pDark = new QRadioButton(tr("Dark"));
    m_pBright = new QRadioButton(tr("Bright"));
    lights->addButton(m_pDark);
    lights->addButton(m_pBright);
    lightRow->addWidget(m_pDark);
    lightRow->addWidget(m_pBright);
    lightRow->addStretch();
    column->addWidget(lightBox);

    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(new QLabel(tr("Part score")));
    m_pScore = NewNumberEdit();
    // Also fires when OnTimer sets a differing score, so the sheet's buttons can be enabled
    // without any typing.
    connect(m_pScore, &QLineEdit::textChanged, this, [this] { EnableApplyOk(); });
    scoreRow->addWidget(NewSpinCell(m_pScore));
    m_pRegion = new QCheckBox(tr("Show and adjust the region"));
    connect(m_pRegion, &QCheckBox::clicked, this, &CTchPageOther::OnRegionClicked);
    scoreRow->addSpacing(12);
    scoreRow->addWidget(m_pRegion);
    scoreRow->addStretch();
    scoreRow->addWidget(NewInertButton(tr("Search test")));
    column->addLayout(scoreRow);

    // The frame moves inside a holder of its initial size, so its rectangle is its own.
    auto* holder = new QWidget;
    holder->setFixedSize(kFrameWidth, kFrameHeight);
    m_pFrame = new QLabel(holder);
    m_pFrame->setObjectName("patternFrame");
    m_pFrame->setFrameShape(QFrame::Box);
    m_pFrame->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    m_pFrame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    return group;
}

void CTchPageOther::OnInitDialog() {
    const int shape = m_pSettings->m_nHeadShape;
    // A shape outside 0 to 3 leaves all four buttons unchecked.
    if (shape >= 0 && shape < 4)
        m_pShapes[shape]->setChecked(true);
    (m_pSettings->m_bIsHeadBlack ? m_pDark : m_pBright)->setChecked(true);
    m_pTimer->start(1);
}

void CTchPageOther::OnTimer() {
    m_pTimer->stop();
    const PatternQuery query = QueryPattern(m_pSettings->m_headPattern);
    m_pScore->setText(QString::asprintf("%.2f", query.score));
    // Taken before the fit changes the geometry. OnApply puts this rectangle back first, so each
    // fit starts from the full 300 x 250 frame and not from the previous, already fitted one.
    m_rcFrame = m_pFrame->geometry();
    const PatternFit fit = FitPattern(query.width, query.height, m_rcFrame);
    m_nZoom = fit.zoom;
    m_pFrame->setGeometry(fit.frame);
    m_bPatternShown = true;
    ShowPatternNow();
}

void CTchPageOther::ShowPatternNow() {
    // Until OnTimer has run once, zoom and frame are not yet fitted to the pattern.
    if (!m_bPatternShown)
        return;
    m_pFrame->clear();
    ShowPattern(m_pSettings->m_headPattern, m_pFrame, m_nZoom);
}

void CTchPageOther::OnRegionClicked() {
    if (m_pViews)
        m_pViews->ShowPatternRegion(m_pRegion->isChecked());
    EnableApplyOk();
}

bool CTchPageOther::OnApply() {
    if (IsActivePage()) {
        if (m_bPatternShown)
            m_pFrame->setGeometry(m_rcFrame);
        double score = ToDouble(m_pScore->text().toStdString());
        // Keeps NaN and infinity out of the saved pattern's parameters.
        if (!std::isfinite(score))
            score = 0.0;
        long model = 0;
        if (m_pViews) {
            // Passed on as corner and size, not as two corners: a 100 x 80 region at (20, 30)
            // gives 20, 30, 100, 80.
            const QRect rect = m_pViews->PatternRect();
            model = TeachPattern(m_pViews->HeadImage(), rect.left(), rect.top(), rect.width(),
                                 rect.height());
        }
        // Joined without a separator, so the folder string has to end with one.
        const std::string patternFile = m_pSettings->GetProductFolder() + "HdPat.mod";
        // No model (no image or an empty region) is nothing to save, not a failed save.
        if (model && !SavePattern(&model, PatternParams{score, true, 5.0, 0.5}, patternFile))
            ReportSaveFailure(patternFile);
        ReleasePattern(&model);
        // The settings never take the taught model itself; their pattern comes from the folder,
        // even when nothing was saved just now.
        LoadHeadPattern(m_pSettings->GetProductFolder(), &m_pSettings->m_headPattern);
        m_pTimer->start(1);
        update();
    }
    // Outside the condition, so a page that is not showing still gets the base class's apply.
    return CTchPage::OnApply();
}
