#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "handset_endpoint.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kolm::sim {

// The handset on the desk: its display (main texts and every item), LEDs, buzzer, keypad, volume
// and mute keys, hook switch and USB plug, and the report transcript beside it.
class HandsetWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HandsetWindow(HandsetEndpoint& endpoint);

    void appendTranscript(const QString& line);

private:
    QWidget* buildBody();
    QWidget* buildDisplay();
    QWidget* buildIndicators();
    QWidget* buildKeypad();
    QWidget* buildSideKeys();
    QWidget* buildSidePanel();
    // A key of the keypad: presses on the button's press, releases on its release, and repeats
    // while held on handsets that send key codes.
    QPushButton* keyButton(const QString& label, int keyIndex, const char* role);
    void startRepeat(int keyIndex);
    void stopRepeat();

    void refresh();
    void refreshDisplay();
    void refreshItemTable();
    void refreshIndicators();

    HandsetEndpoint& endpoint_;
    QLabel* statusLine_ = nullptr;
    QLabel* iconLine_ = nullptr;
    QLabel* mainLine_ = nullptr;
    QLabel* secondLine_ = nullptr;
    QLabel* listLine_ = nullptr;
    QLabel* identityLine_ = nullptr;
    std::array<QLabel*, 8> leds_{};
    QLabel* buzzer_ = nullptr;
    QLabel* plugState_ = nullptr;
    QPushButton* hookButton_ = nullptr;
    QPushButton* plugButton_ = nullptr;
    QTableWidget* items_ = nullptr;
    QPlainTextEdit* transcript_ = nullptr;
    QTimer* repeatTimer_ = nullptr;
    int repeatingKey_ = -1;
};

}  // namespace kolm::sim
