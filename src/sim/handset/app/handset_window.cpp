/*
 * A Qt window that draws the handset: a body with LEDs, a buzzer, an LCD, side keys and a keypad,
 * and a side panel holding a table of display items and the report transcript. Each button turns a
 * handset action into reports and hands them to the endpoint's deliver. Whenever the endpoint
 * emits changed, refresh reads the handset again and rebuilds the indicators, the LCD lines and
 * the item table. Transcript lines are appended as the endpoint emits them.
 */
#include "handset_window.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "sim/key_names.h"

namespace kolm::sim {

namespace {
// While a key is held on a handset whose keys report MCU codes, a hold report is sent at this
// interval.
constexpr int kRepeatIntervalMs = 300;

// What the host uses each display item for, as far as the window needs to say.
constexpr std::pair<int, const char*> kItemMeanings[] = {
    {1, "idle screen"},        {2, "typed-text echo"},  {4, "call partner"},       {5, "ringing partner"},
    {6, "end code"},           {7, "ringer stop / end code"}, {8, "brightness"},   {9, "not found"},
    {10, "contact, online"},   {11, "contact, offline"}, {12, "echo backspace"},   {13, "echo left"},
    {14, "echo right"},        {15, "indicators"},      {16, "MCU byte"},          {17, "history time"},
    {18, "history time"},      {19, "history time"},    {20, "history name"},      {21, "came online"},
    {22, "went offline"},      {23, "start-up line 1"}, {24, "start-up line 2"},   {25, "Skype status"},
    {26, "entry status"},      {27, "entry type"},      {28, "entry handle"},      {30, "acknowledge"},
    {32, "phone state"},       {33, "answering setting"}, {34, "call-out code"},   {35, "call-out rings"},
    {36, "call-out off"},      {37, "answering rings"}, {38, "answering off"},     {39, "voicemail rings"},
    {40, "voicemail off"},     {41, "line / program end"}, {42, "speed dial"},     {43, "user handle"},
    {44, "computer name"},     {45, "PSTN gateway off"}, {46, "line dial mode"},   {56, "voicemail time"},
    {57, "line monitor off"},  {62, "volume"},          {63, "message body"},      {65, "clock"},
    {66, "balance"},           {67, "no call"},         {71, "voicemail letter"},
};

// A linear search over the table; an item that is not listed gets an empty Meaning cell.
const char* ItemMeaning(int item) {
    for (const auto& [known, meaning] : kItemMeanings) {
        if (known == item) return meaning;
    }
    return "";
}

// Item 25: the user's Skype status.
QString StatusName(std::optional<std::uint8_t> value) {
    // Values 1 to 7 index this list at value - 1; any other value shows as "status N", and an
    // absent value shows as a dash.
    static const char* const kNames[] = {"ONLINE", "OFFLINE", "SKYPE ME", "AWAY", "NOT AVAILABLE",
                                         "DO NOT DISTURB", "INVISIBLE"};
    if (!value) return QStringLiteral("—");
    if (*value >= 1 && *value <= 7) return QString::fromLatin1(kNames[*value - 1]);
    return QStringLiteral("status %1").arg(*value);
}

// Item 15 switches five indicators, each with a pair of values: odd off, even on.
struct Indicator {
    // The value that turns the indicator on; onValue - 1 turns it off.
    int onValue;
    const char* label;
};
constexpr Indicator kIndicators[] = {{2, "MUTE"}, {4, "MISSED"}, {6, "VOICEMAIL"}, {8, "HOLD"}, {10, "CONF"}};

// Replays the whole item-15 history in order for each indicator, so the last matching value wins.
// The history 2, 4, 1 leaves only MISSED shown.
QString IndicatorText(const HandsetDisplay& display) {
    QStringList shown;
    for (const Indicator& indicator : kIndicators) {
        bool on = false;
        for (const ItemValue& entry : display.history()) {
            if (entry.item != 15) continue;
            if (entry.value == indicator.onValue) on = true;
            if (entry.value == indicator.onValue - 1) on = false;
        }
        if (on) shown << QString::fromLatin1(indicator.label);
    }
    return shown.join(QStringLiteral("  "));
}

// An item without text gives an empty string.
QString TextOf(const HandsetDisplay& display, int item) {
    const auto& text = display.text(item);
    return text ? QString::fromStdString(text->utf8) : QString();
}

// The text item among `items` that changed last after `since`, or -1.
int LatestTextItem(const HandsetDisplay& display, std::initializer_list<int> items, std::uint64_t since) {
    // Items with no text, or not changed after since, are skipped. On equal change counters the
    // earlier item in the list is kept because the comparison is strict.
    int latest = -1;
    for (int item : items) {
        if (!display.text(item) || display.lastChange(item) <= since) continue;
        if (latest < 0 || display.lastChange(item) > display.lastChange(latest)) latest = item;
    }
    return latest;
}

// A pin that is not an output is dark grey whatever its level; an output pin is bright green when
// on and dim green when off.
QString LedStyle(bool output, bool on) {
    const char* colour = !output ? "#30343a" : on ? "#52e36b" : "#0f3d19";
    return QStringLiteral("background:%1; border:1px solid #111; border-radius:6px;").arg(QLatin1String(colour));
}

// The selectors match the object names given to frames and labels and the role property set on
// each button.
const char* const kStyleSheet = R"(
#body { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #23272d, stop:0.5 #3a4049, stop:1 #23272d);
        border: 2px solid #101214; border-radius: 40px; }
#earpiece { background: #111; border-radius: 4px; }
#brand { color: #9aa3ad; font-size: 11px; letter-spacing: 2px; }
#lcd { background: #a8c79a; border: 3px solid #1b1f17; border-radius: 8px; }
#lcd QLabel { color: #1d2a16; }
#caption { color: #9aa3ad; font-size: 10px; }
QPushButton { background: #e9eaec; color: #202326; border: 1px solid #8b9096; border-radius: 12px;
              min-height: 30px; font-weight: bold; padding: 0 6px; }
QPushButton:pressed, QPushButton:checked { background: #aeb3b9; }
QPushButton:disabled { background: #4a4f56; color: #6f757c; border-color: #3a3e44; }
QPushButton[role="call"] { background: #2f9e4c; color: white; border-color: #1d6b31; }
QPushButton[role="end"] { background: #c9372f; color: white; border-color: #8a211c; }
QPushButton[role="nav"] { background: #c9ced4; }
QPushButton[role="side"] { background: #61676f; color: #f0f0f0; border-color: #2b2f34; min-height: 24px;
                           border-radius: 10px; font-size: 11px; }
QPushButton[role="side"]:checked { background: #d08b25; color: #1b1b1b; }
QPushButton[role]:disabled { background: #4a4f56; color: #6f757c; border-color: #3a3e44; }
)";
}  // namespace

HandsetWindow::HandsetWindow(HandsetEndpoint& endpoint) : endpoint_(endpoint) {
    const UsbIdentity& identity = endpoint_.identity();
    // IDs are shown as four hex digits: a vendor ID of 11 shows as 000b.
    setWindowTitle(QStringLiteral("handset-sim — %1 (%2:%3)")
                       .arg(QString::fromLatin1(HandsetModelName(endpoint_.handset().config().model)))
                       .arg(identity.vendorId, 4, 16, QLatin1Char('0'))
                       .arg(identity.productId, 4, 16, QLatin1Char('0')));
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    // Parented to the window, so Qt deletes the timer with it.
    repeatTimer_ = new QTimer(this);
    repeatTimer_->setInterval(kRepeatIntervalMs);
    connect(repeatTimer_, &QTimer::timeout, this, [this] {
        // Each tick sends one hold report for the held key; repeatingKey_ is -1 once the key is
        // released.
        if (repeatingKey_ >= 0) endpoint_.deliver(endpoint_.handset().hold(repeatingKey_, 1));
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(buildBody());
    // The body has a fixed width, so the stretch gives all extra width to the side panel.
    layout->addWidget(buildSidePanel(), 1);

    connect(&endpoint_, &HandsetEndpoint::changed, this, &HandsetWindow::refresh);
    connect(&endpoint_, &HandsetEndpoint::transcriptLine, this, &HandsetWindow::appendTranscript);
    // refresh reads every widget built above, so it may only run once the layout is complete; it
    // shows the current state before the first change arrives.
    refresh();
    resize(940, 700);
}

QWidget* HandsetWindow::buildBody() {
    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("body"));
    body->setFixedWidth(330);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(26, 18, 26, 26);
    layout->setSpacing(10);

    auto* earpiece = new QFrame;
    earpiece->setObjectName(QStringLiteral("earpiece"));
    earpiece->setFixedSize(70, 8);
    layout->addWidget(earpiece, 0, Qt::AlignHCenter);
    auto* brand = new QLabel(QString::fromStdString(endpoint_.identity().product).toUpper());
    brand->setObjectName(QStringLiteral("brand"));
    brand->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand);
    layout->addWidget(buildIndicators());
    layout->addWidget(buildDisplay());
    layout->addWidget(buildSideKeys());
    layout->addWidget(buildKeypad());
    layout->addStretch(1);
    // Shares the earpiece object name so the stylesheet draws it the same way.
    auto* microphone = new QFrame;
    microphone->setObjectName(QStringLiteral("earpiece"));
    microphone->setFixedSize(28, 6);
    layout->addWidget(microphone, 0, Qt::AlignHCenter);
    return body;
}

QWidget* HandsetWindow::buildIndicators() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* caption = new QLabel(QStringLiteral("LED"));
    caption->setObjectName(QStringLiteral("caption"));
    layout->addWidget(caption);
    // One label per element of leds_, each tooltip naming its pin number.
    for (std::size_t pin = 0; pin < leds_.size(); ++pin) {
        leds_[pin] = new QLabel;
        leds_[pin]->setFixedSize(12, 12);
        leds_[pin]->setToolTip(QStringLiteral("output pin %1").arg(pin));
        layout->addWidget(leds_[pin]);
    }
    layout->addStretch(1);
    buzzer_ = new QLabel;
    buzzer_->setAlignment(Qt::AlignCenter);
    buzzer_->setFixedWidth(74);
    layout->addWidget(buzzer_);
    plugState_ = new QLabel;
    plugState_->setObjectName(QStringLiteral("caption"));
    layout->addWidget(plugState_);
    return row;
}

QWidget* HandsetWindow::buildDisplay() {
    auto* lcd = new QFrame;
    lcd->setObjectName(QStringLiteral("lcd"));
    lcd->setMinimumHeight(150);
    auto* layout = new QVBoxLayout(lcd);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Each call appends a label to the LCD layout, so the call order below fixes the line order.
    const auto makeLine = [&](int pointSize, bool bold) {
        auto* label = new QLabel;
        QFont font = mono;
        font.setPointSize(pointSize);
        font.setBold(bold);
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        // Replaces the text-based minimum, so a long line cannot push the fixed-width body wider.
        label->setMinimumWidth(10);
        layout->addWidget(label);
        return label;
    };
    auto* top = new QHBoxLayout;
    statusLine_ = new QLabel;
    iconLine_ = new QLabel;
    for (QLabel* label : {statusLine_, iconLine_}) {
        QFont font = mono;
        font.setPointSize(8);
        font.setBold(true);
        label->setFont(font);
        top->addWidget(label);
    }
    iconLine_->setAlignment(Qt::AlignRight);
    layout->addLayout(top);
    mainLine_ = makeLine(13, true);
    secondLine_ = makeLine(11, false);
    listLine_ = makeLine(10, false);
    layout->addStretch(1);
    // Added after the stretch, so this line sits at the bottom of the LCD.
    identityLine_ = makeLine(8, false);
    return lcd;
}

QWidget* HandsetWindow::buildSideKeys() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Each button sends the handset's statusBits report for its value.
    const std::pair<const char*, std::uint8_t> statusKeys[] = {
        {"Vol −", 2}, {"Vol +", 1}, {"Mute", 8}, {"Spk mute", 4}};
    for (const auto& [label, bits] : statusKeys) {
        auto* button = new QPushButton(QString::fromUtf8(label));
        button->setProperty("role", "side");
        button->setToolTip(QStringLiteral("status bit %1").arg(bits));
        connect(button, &QPushButton::clicked, this,
                [this, bits = bits] { endpoint_.deliver(endpoint_.handset().statusBits(bits)); });
        layout->addWidget(button);
    }
    return row;
}

// A key the handset model lacks still gets a button, but it is disabled. With no focus, a button
// press never moves keyboard focus.
QPushButton* HandsetWindow::keyButton(const QString& label, int keyIndex, const char* role) {
    auto* button = new QPushButton(label);
    button->setProperty("role", role);
    button->setToolTip(QStringLiteral("key %1").arg(keyIndex));
    button->setEnabled(endpoint_.handset().hasKey(keyIndex));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::pressed, this, [this, keyIndex] {
        endpoint_.deliver(endpoint_.handset().press(keyIndex));
        // Repeat starts after the press report, so hold reports always follow a press.
        startRepeat(keyIndex);
    });
    connect(button, &QPushButton::released, this, [this, keyIndex] {
        // The repeat stops before the release report is sent, so no hold report comes after the
        // release.
        stopRepeat();
        endpoint_.deliver(endpoint_.handset().release(keyIndex));
    });
    return button;
}

QWidget* HandsetWindow::buildKeypad() {
    auto* pad = new QWidget;
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(keyButton(QStringLiteral("Contacts"), keys::kContacts, "nav"), 0, 0);
    grid->addWidget(keyButton(QStringLiteral("▲"), keys::kUp, "nav"), 0, 1);
    grid->addWidget(keyButton(QStringLiteral("Menu"), keys::kMenu, "nav"), 0, 2);
    grid->addWidget(keyButton(QStringLiteral("Call"), keys::kCall, "call"), 1, 0);
    grid->addWidget(keyButton(QStringLiteral("▼"), keys::kDown, "nav"), 1, 1);
    grid->addWidget(keyButton(QStringLiteral("End"), keys::kEnd, "end"), 1, 2);
    // Digits 1 to 9 fill rows 2 to 4 left to right: digit 5 lands in row 3, column 1.
    for (int digit = 1; digit <= 9; ++digit) {
        grid->addWidget(keyButton(QString::number(digit), keys::Digit(digit), "digit"), 2 + (digit - 1) / 3,
                        (digit - 1) % 3);
    }
    grid->addWidget(keyButton(QStringLiteral("*"), keys::kStar, "digit"), 5, 0);
    grid->addWidget(keyButton(QStringLiteral("0"), keys::Digit(0), "digit"), 5, 1);
    grid->addWidget(keyButton(QStringLiteral("#"), keys::kHash, "digit"), 5, 2);

    hookButton_ = new QPushButton;
    hookButton_->setProperty("role", "side");
    hookButton_->setCheckable(true);
    hookButton_->setEnabled(endpoint_.handset().hasKey(keys::kHookSwitch));
    hookButton_->setToolTip(QStringLiteral("hook switch: key %1 at each change").arg(keys::kHookSwitch));
    // Every toggle, in either direction, sends one press and one release of the hook switch key;
    // the checked state only picks the label.
    connect(hookButton_, &QPushButton::toggled, this, [this] {
        VirtualHandset& handset = endpoint_.handset();
        endpoint_.deliver(handset.press(keys::kHookSwitch));
        endpoint_.deliver(handset.release(keys::kHookSwitch));
    });
    plugButton_ = new QPushButton;
    plugButton_->setProperty("role", "side");
    plugButton_->setCheckable(true);
    // The new state comes from the endpoint, not from the button, and refresh sets the checked
    // state back from plugged, so the button is checked while unplugged.
    connect(plugButton_, &QPushButton::clicked, this, [this] { endpoint_.setPlugged(!endpoint_.plugged()); });
    grid->addWidget(hookButton_, 6, 0, 1, 2);
    grid->addWidget(plugButton_, 6, 2);
    return pad;
}

QWidget* HandsetWindow::buildSidePanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* itemsCaption = new QLabel(QStringLiteral("Display items"));
    layout->addWidget(itemsCaption);
    items_ = new QTableWidget(0, 4);
    items_->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Meaning"), QStringLiteral("Value"),
                                       QStringLiteral("Text")});
    items_->verticalHeader()->setVisible(false);
    items_->horizontalHeader()->setStretchLastSection(true);
    items_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    items_->setSelectionMode(QAbstractItemView::NoSelection);
    items_->setColumnWidth(0, 44);
    items_->setColumnWidth(1, 140);
    items_->setColumnWidth(2, 50);
    layout->addWidget(items_, 1);
    auto* transcriptCaption = new QLabel(QStringLiteral("Reports"));
    layout->addWidget(transcriptCaption);
    transcript_ = new QPlainTextEdit;
    transcript_->setReadOnly(true);
    // Only the last 2000 lines are kept.
    transcript_->setMaximumBlockCount(2000);
    transcript_->setLineWrapMode(QPlainTextEdit::NoWrap);
    transcript_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(transcript_, 1);
    return panel;
}

void HandsetWindow::appendTranscript(const QString& line) { transcript_->appendPlainText(line); }

void HandsetWindow::startRepeat(int keyIndex) {
    // Other key reporting modes get no repeat; stopRepeat on release still runs and is harmless.
    if (KeyReportingOf(endpoint_.handset().config().model) != KeyReporting::McuCodes) return;
    repeatingKey_ = keyIndex;
    repeatTimer_->start();
}

void HandsetWindow::stopRepeat() {
    repeatTimer_->stop();
    repeatingKey_ = -1;
}

void HandsetWindow::refresh() {
    refreshIndicators();
    refreshDisplay();
    refreshItemTable();
}

void HandsetWindow::refreshIndicators() {
    const VirtualHandset& handset = endpoint_.handset();
    for (std::size_t pin = 0; pin < leds_.size(); ++pin) {
        // ledPins marks which pins are outputs and ledWord gives their levels, one bit per pin.
        const bool output = (handset.ledPins() >> pin) & 1;
        const bool on = (handset.ledWord() >> pin) & 1;
        leds_[pin]->setStyleSheet(LedStyle(output, on));
    }
    buzzer_->setText(QStringLiteral("♪ %1").arg(handset.buzzerOnPeriods()));
    buzzer_->setToolTip(QStringLiteral("buzzer %1, %2 on-period(s)")
                            .arg(handset.buzzerOn() ? QStringLiteral("on") : QStringLiteral("off"))
                            .arg(handset.buzzerOnPeriods()));
    buzzer_->setStyleSheet(handset.buzzerOn()
                               ? QStringLiteral("background:#f0a020; color:#201000; border-radius:8px;")
                               : QStringLiteral("background:#30343a; color:#9aa3ad; border-radius:8px;"));
    plugState_->setText(endpoint_.plugged() ? QStringLiteral("USB") : QStringLiteral("no USB"));
    plugButton_->setChecked(!endpoint_.plugged());
    plugButton_->setText(endpoint_.plugged() ? QStringLiteral("Unplug") : QStringLiteral("Plug in"));
    // The label follows the button's own checked state, not anything read from the handset.
    hookButton_->setText(hookButton_->isChecked() ? QStringLiteral("Hang up") : QStringLiteral("Lift handset"));
}

void HandsetWindow::refreshDisplay() {
    const VirtualHandset& handset = endpoint_.handset();
    const HandsetDisplay& display = handset.display();
    // Models without an MCU show a placeholder, and none of the display items are read.
    if (!HasMcu(handset.config().model)) {
        statusLine_->setText(QString());
        iconLine_->setText(QString());
        mainLine_->setText(QStringLiteral("(no display)"));
        secondLine_->setText(QString::fromLatin1(HandsetModelName(handset.config().model)) +
                             QStringLiteral(" keypad"));
        listLine_->setText(QString());
        identityLine_->setText(QString());
        return;
    }
    statusLine_->setText(StatusName(display.value(25)));
    iconLine_->setText(IndicatorText(display));
    // Item 1 returns to the idle screen: what came before it is no longer shown.
    const std::uint64_t idleSince = display.lastChange(1);
    const int call = LatestTextItem(display, {4, 5}, idleSince);
    if (call >= 0) {
        mainLine_->setText(TextOf(display, call));
        secondLine_->setText(call == 5 ? QStringLiteral("is calling…") : QStringLiteral("in call"));
    } else {
        mainLine_->setText(TextOf(display, 23));
        secondLine_->setText(TextOf(display, 24));
    }
    // The most recently changed of these list-type items since the idle screen fills the list
    // line.
    const int listed = LatestTextItem(display, {10, 11, 17, 18, 19, 20, 21, 22, 28, 56, 63, 65, 66, 71}, idleSince);
    listLine_->setText(listed >= 0 ? TextOf(display, listed) : QString());
    const QString handle = TextOf(display, 43);
    const QString computer = TextOf(display, 44);
    // Shown when either part has text: a handle with no computer name reads "handle @ ".
    identityLine_->setText(handle.isEmpty() && computer.isEmpty() ? QString()
                                                                  : handle + QStringLiteral(" @ ") + computer);
}

void HandsetWindow::refreshItemTable() {
    const HandsetDisplay& display = endpoint_.handset().display();
    // The table is rebuilt from scratch on every refresh, with one row per item that has a value
    // or text, in ascending item order.
    items_->setRowCount(0);
    for (int item = 0; item < HandsetDisplay::kItemCount; ++item) {
        const auto value = display.value(item);
        const auto& text = display.text(item);
        if (!value && !text) continue;
        const int row = items_->rowCount();
        items_->insertRow(row);
        items_->setItem(row, 0, new QTableWidgetItem(QString::number(item)));
        items_->setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(ItemMeaning(item))));
        items_->setItem(row, 2, new QTableWidgetItem(value ? QString::number(*value) : QString()));
        items_->setItem(row, 3, new QTableWidgetItem(text ? QString::fromStdString(text->utf8) : QString()));
        items_->setRowHeight(row, 20);
    }
}

}  // namespace kolm::sim
