#include "screens/form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/dialogue.h"
#include "app/program.h"
#include "core/numbers.h"

namespace zanto {

namespace {

// The factors screen (1 to 24), the code module screens (25 to 33), the
// phase tables (34 to 39) and the System Engineering and DT&E screens (40
// to 43).
constexpr std::array<FieldPlace, 43> kFieldPlaces = [] {
    std::array<FieldPlace, 43> t{};
    auto set = [&](int n, int row, int column, int width, float limit) { t[n - 1] = {row, column, width, limit}; };
    for (int i = 1; i <= 10; ++i) set(i, i + 1, 29, 2, 0);
    for (int i = 11; i <= 20; ++i) set(i, i - 9, 70, 2, 0);
    set(21, 15, 28, 5, 248);
    set(22, 16, 28, 6, 999.99f);
    set(23, 15, 69, 4, 99.9f);
    set(24, 16, 69, 4, 99.9f);
    set(25, 12, 40, 16, 0);
    set(26, 13, 40, 7, 9999999);
    set(27, 14, 40, 7, 9999999);
    set(28, 15, 40, 7, 9999999);
    set(29, 12, 40, 16, 0);
    set(30, 13, 40, 7, 9999999);
    set(31, 14, 40, 3, 100);
    set(32, 15, 40, 3, 100);
    set(33, 16, 40, 3, 500);
    for (int i = 34; i <= 39; ++i) set(i, i - 20, 40, 6, 9999.9f);
    set(40, 14, 40, 5, 999.9f);
    set(41, 15, 40, 5, 999.9f);
    set(42, 14, 40, 5, 999.9f);
    set(43, 15, 40, 5, 999.9f);
    return t;
}();

Field tableField(int number, Typing typing) {
    const FieldPlace& f = fieldPlace(number);
    return Field{
        .number = number, .row = f.row, .column = f.column, .width = f.width, .typing = typing, .limit = f.limit};
}

}  // namespace

const FieldPlace& fieldPlace(int number) { return kFieldPlaces.at(static_cast<std::size_t>(number - 1)); }

Field numberField(int number, std::string_view picture, Commit commit) {
    Field f = tableField(number, Typing::Number);
    f.picture = picture;
    f.commit = commit;
    return f;
}

Field textField(int number) { return tableField(number, Typing::Text); }

Field codedField(int number) { return tableField(number, Typing::None); }

void printLabels(Program& program, int row, int lastColumn, std::initializer_list<std::string_view> labels) {
    for (std::string_view label : labels) {
        printAt(program, row++, lastColumn + 1 - static_cast<int>(label.size()), label);
    }
}

Form::Form(Program& program, KeyVariant keys, std::vector<Field> fields, FormValues& values, LeftBehind leftBehind)
    : program_(program), keys_(keys), fields_(std::move(fields)), values_(values), leftBehind_(leftBehind) {
    // Fields are numbered one after another; field() relies on it.
    for (std::size_t i = 1; i < fields_.size(); ++i)
        if (fields_[i].number != fields_[i - 1].number + 1) throw std::invalid_argument("form fields out of order");
}

const Field& Form::field(int number) const { return fields_.at(static_cast<std::size_t>(number - firstField())); }

void Form::startAt(int number) {
    values_.currentField = number;
    values_.previousField = number;
    moveHighlight();
}

void Form::goTo(int number) {
    values_.currentField = number;
    moveHighlight();
}

void Form::goToPrevious() { goTo(current() == firstField() ? lastField() : current() - 1); }

void Form::goToNext() { goTo(current() == lastField() ? firstField() : current() + 1); }

void Form::moveHighlight() {
    Console& con = program_.console;

    // The field left behind gets back the bar's cells, blanks on both sides included.
    const Field& prev = field(values_.previousField);
    std::string shown = con.screenText(prev.row, prev.column - 1, prev.width + 2);
    if (leftBehind_.throughPicture && prev.typing == Typing::Number)
        shown = " " + picturedNumber(prev.picture, textToNumber(cells(prev.number))) + " ";
    int fg = leftBehind_.foreground;
    if (prev.reference) fg = textToNumber(shown) != *prev.reference ? 15 : 7;
    con.setColour(fg, 0);
    con.locate(prev.row, prev.column - 1);
    con.printRaw(shown);

    // The bar is rebuilt from the value's own cells only.
    const Field& cur = field(values_.currentField);
    std::string value = cells(cur.number);
    con.setColour(kReverse);
    con.locate(cur.row, cur.column - 1);
    con.printRaw(" " + value + " ");
    con.setColour(kNormal);
}

void Form::show(int number, float value) {
    const Field& f = field(number);
    program_.console.locate(f.row, f.column);
    program_.console.printUsing(f.picture, value);
}

void Form::show(int number, std::string_view text) {
    const Field& f = field(number);
    printAt(program_, f.row, f.column, text);
}

std::string Form::cells(int number) const {
    const Field& f = field(number);
    return program_.console.screenText(f.row, f.column, f.width);
}

std::optional<float> Form::readFieldText(int number) {
    values_.fieldText = cells(number);
    const float value = textToNumber(values_.fieldText);
    if (value == 0) return std::nullopt;
    return value;
}

float Form::readValue(int number) { return std::fabs(readFieldText(number).value_or(0)); }

bool Form::commit() {
    // Nothing is stored until every field has been read: a refused field
    // leaves all targets as they were.
    std::vector<std::pair<float*, float>> stores;
    for (const Field& f : fields_) {
        const Commit& rule = f.commit;
        if (!rule.target) continue;
        float value = readValue(f.number);
        bool given = value != 0;
        if (rule.overflowKeepsTarget && values_.fieldText.starts_with('%')) {
            value = std::fabs(*rule.target);
            given = true;
        }
        if (given) {
            value = std::min(value, rule.most);
        } else if (rule.whenZero == WhenZero::Keep) {
            continue;
        } else if (rule.whenZero == WhenZero::Fallback) {
            value = rule.fallback;
        } else if (rule.whenZero == WhenZero::Refuse) {
            goTo(f.number);
            program_.console.beep();
            return false;
        }
        stores.emplace_back(rule.target, value);
    }
    for (auto [target, value] : stores) *target = value;
    return true;
}

void Form::run(const std::function<Next(Key key)>& handleKey) {
    // The key that ends typing is handed over to this loop, which handles it
    // before it reads another.
    bool keyHandedOver = false;
    for (;;) {
        values_.previousField = values_.currentField;
        if (!keyHandedOver) readKey(program_, keys_);
        keyHandedOver = false;
        const Key key = program_.dialogue.key;

        if (key == Key::Char) {
            if (isUnheldCharacter(program_.dialogue.rawKey)) {
                program_.console.beep();  // and the field keeps its value
            } else if (field(current()).typing != Typing::None) {
                typeIntoField();
                keyHandedOver = true;
            }
            continue;
        }
        if (moveByKey(key)) continue;
        if (handleKey(key) == Next::Leave) return;
    }
}

bool Form::moveByKey(Key key) {
    if (key == Key::Up || key == Key::PageUp) {
        goToPrevious();
    } else if (key == Key::Down || key == Key::PageDown || key == Key::Return) {
        goToNext();
    } else if (key == Key::Home) {
        goTo(firstField());
    } else if (key == Key::End) {
        goTo(lastField());
    } else {
        return false;
    }
    return true;
}

// Typing replaces the field's value: the first character starts a new text.
// Runs while the keys are "CHAR"; the key that ends it stays the dialogue's key.
void Form::typeIntoField() {
    const Field& f = field(current());
    const auto width = static_cast<std::size_t>(f.width);
    std::string& typed = values_.typedText;
    typed.clear();
    do {
        // A character the cells cannot hold is refused; what was typed stays.
        if (isUnheldCharacter(program_.dialogue.rawKey)) {
            program_.console.beep();
            continue;
        }
        typed += program_.dialogue.rawKey;
        if (typed.size() > width) typed.resize(width);
        // A value over the limit is dropped; the next character starts afresh.
        // So is a value too wide for the picture ("-248" in "###.#"): shown as
        // "%-248.0" it would spill past the field and read back as 0.
        float value = textToNumber(typed);
        if (f.limit && value > *f.limit) typed.clear();
        if (f.typing == Typing::Number && picturedNumber(f.picture, value).size() > width) typed.clear();
        echoTypedText(f);
    } while (readKey(program_, keys_) == Key::Char);

    echoTypedText(f);
    program_.console.setColour(kNormal);
}

// Blanks over the field, then the typed text or its value through the
// picture, in the colours of the value being typed.
void Form::echoTypedText(const Field& f) {
    Console& con = program_.console;
    con.setColour(kReverse);
    con.locate(f.row, f.column);
    con.printRaw(std::string(static_cast<std::size_t>(f.width), ' '));
    con.locate(f.row, f.column);
    if (f.typing == Typing::Text) {
        con.printRaw(values_.typedText);
    } else {
        con.printUsing(f.picture, textToNumber(values_.typedText));
    }
}

}  // namespace zanto
