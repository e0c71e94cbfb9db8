// Gallery pages of the media components: the strike-through, the live waveform in each state
// and the orbiting avatars.
#include "ui/zyn_design/gallery/gallery_pages.h"

#include "kit/async/publish_subject.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/animated_strike_through/animated_strikethrough.h"
#include "ui/zyn_design/src/widgets/avatar/orbiting_avatars.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace zyn::gallery {

namespace {

// Every strike-through gets the same fixed width of 220, so the height of its wrapped text can be
// worked out while the page is being built, before any layout has run.
QWidget* strikePage(bool dark, QWidget* parent) {
    auto* page = themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    const auto theme = QuillaneTheme::of(page);
    // The lambda captures by reference, which holds only because it is called within this
    // function; the timer callback inside it runs later and therefore captures just the `strike`
    // pointer by value.
    const auto add = [&](int row, const QString& name, const QString& text, bool struckAtFirst, bool strikeLater) {
        grid->addWidget(galleryCaption(name, page), row, 0, Qt::AlignTop);
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        label->setFont(theme.textTheme().textSingle.toFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
        label->setPalette(palette);
        auto* strike = new AnimatedStrikethrough({.struck = struckAtFirst, .text = {.text = text, .maxLines = 3}}, label, page);
        strike->setFixedWidth(220);
        // Word wrap and font must be set before this line, since heightForWidth measures with
        // both; a text that breaks into two lines at 220 gets the height of two.
        strike->setMinimumHeight(label->heightForWidth(220));
        grid->addWidget(strike, row, 1);
        if (strikeLater) {
            // The widget is built unstruck and its props change 50 ms later, so the page shows the
            // passage from one state to the other. The text is passed again because setProps takes
            // a whole set of props. With `strike` as context the call is dropped if the widget is
            // deleted first.
            QTimer::singleShot(50, strike, [strike] { strike->setProps({.struck = true, .text = strike->props().text}); });
        }
    };
    add(0, "open", "Water the plants", false, false);
    add(1, "struck", "Water the plants", true, false);
    add(2, "struck, two lines", "Finish the quarterly report and send it to the team", true, false);
    add(3, "striking now", "Book the train tickets for the trip to Lisbon next month", false, true);
    return page;
}

// A waveform fed with one loud chunk, moved from the inactive state to `state`.
QWidget* waveformIn(WaveformState state, QWidget* page, bool dark) {
    // The timer's lambda holds a copy of this shared pointer, which keeps the subject alive after
    // the function returns and until the callback has run.
    auto subject = std::make_shared<kit::PublishSubject<WaveformSnapshot>>();
    auto* waveform = new Waveform({.state = WaveformState::inactive, .waveformStream = subject->stream(), .isLightAppearance = !dark}, page);
    waveform->setFixedSize(240, 140);
    // A zero delay runs the callback when the event loop next gets control, after the page is
    // built. The state is set before the chunk is added, so the chunk arrives at a waveform
    // already in its target state.
    QTimer::singleShot(0, waveform, [waveform, subject, state, dark] {
        waveform->setProps({.state = state, .waveformStream = subject->stream(), .isLightAppearance = !dark});
        subject->add({{0.2, 0.5, 0.9, 0.6, 0.3, 0.75, 1.0, 0.45, 0.25, 0.1}, false, LocalDateTime::now()});
    });
    return waveform;
}

QWidget* waveformPage(bool dark, QWidget* parent) {
    auto* page = themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(10);
    const std::pair<const char*, WaveformState> states[] = {
        {"waiting", WaveformState::waiting}, {"talking", WaveformState::talking}, {"paused", WaveformState::paused},
        {"processing", WaveformState::processing}, {"smile", WaveformState::smile}, {"sad", WaveformState::sad}};
    // Three states go side by side, and each takes two grid rows, caption above waveform. For i =
    // 4 ("smile") the caption lands in row 2, the waveform in row 3, both in column 1.
    int i = 0;
    for (const auto& [name, state] : states) {
        grid->addWidget(galleryCaption(name, page), (i / 3) * 2, i % 3);
        grid->addWidget(waveformIn(state, page, dark), (i / 3) * 2 + 1, i % 3);
        ++i;
    }
    return page;
}

// The painting function captures colour and letter by value, so it can be stored, copied and
// called long after this function has returned.
OrbitingAvatar coloured(const QString& key, QRgb colour, const QString& letter) {
    return {"initials", key, [colour, letter](QPainter& p, const QRectF& r) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgba(colour));
                p.drawEllipse(r);
                QFont font("Inter");
                // QFont accepts only pixel sizes above zero, hence the lower bound: a height of 40
                // gives 20, while a height of 1.5 would truncate to 0 and becomes 1.
                font.setPixelSize(std::max(1, int(r.height() / 2)));
                font.setWeight(QFont::Medium);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(r, Qt::AlignCenter, letter);
            }};
}

QWidget* orbitPage(bool dark, QWidget* parent) {
    auto* page = themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    const std::vector<OrbitingAvatar> all = {coloured("a", 0xFF3F51B5, "A"), coloured("b", 0xFFE91E63, "B"),
                                             coloured("c", 0xFF009688, "C"), coloured("d", 0xFFFF9800, "D"),
                                             coloured("e", 0xFF795548, "E")};
    // Orbit n shows the first n avatars in column n - 1, so n = 3 takes A, B and C. The upper
    // limit must not exceed the size of `all`, or the end iterator would run past it.
    for (int n = 1; n <= 5; ++n) {
        grid->addWidget(galleryCaption(QString::number(n), page), 0, n - 1, Qt::AlignHCenter);
        auto* orbit = new OrbitingAvatars(
            {.avatars = std::vector<OrbitingAvatar>(all.begin(), all.begin() + n),
             .ringColor = QuillaneTheme::of(page).colorScheme().backgroundSecondary},
            page);
        orbit->setFixedSize(40, 40);
        grid->addWidget(orbit, 1, n - 1, Qt::AlignHCenter);
    }
    return page;
}

}  // namespace

// Registers the builder functions only; no widget is made until a builder is called, so this can
// run before a QApplication exists.
void addMediaPages() {
    addPage(QStringLiteral("strikethrough"), strikePage);
    addPage(QStringLiteral("waveform"), waveformPage);
    addPage(QStringLiteral("orbit"), orbitPage);
}

}  // namespace zyn::gallery
