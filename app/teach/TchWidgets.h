#pragma once
// Small controls shared by the teach pages, sized so that a page fits a 1024 x 768 screen.
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// A compact edit box for one number.
QLineEdit* NewNumberEdit(QWidget* parent = nullptr);
// The edit with a "▲" and a "▼" button beside it; the buttons do nothing.
QWidget* NewSpinCell(QLineEdit* edit);
// A push button without behaviour ("校正", "测试", "搜索测试").
QPushButton* NewInertButton(const QString& text);
