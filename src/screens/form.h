// The form engine behind every entry screen: fields described as data, one
// key loop, one highlight, one way of typing into a field and of reading it
// back. The screen is the edit buffer: a typed value lives only in the console
// cells until the screen commits and reads the cells back.
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.h"

namespace zanto {

struct Program;
struct SessionState;

// How typing goes in a field.
enum class Typing {
    Number,  // the typed text's value is echoed through the field's picture
    Text,    // the typed text is echoed as it stands
    None,    // no typing: the screen changes the field itself
};

// What a commit does with a numeric field that reads as zero.
enum class WhenZero {
    StoreZero,  // the target becomes 0
    Keep,       // the target keeps its value
    Fallback,   // the target takes the fallback value
    Refuse,     // nothing is stored: the highlight goes to the field, with a beep
};

inline constexpr float kNoLimit = std::numeric_limits<float>::max();

// Where a commit stores a numeric field, and its rules. A field without a
// target is read by the screen itself.
struct Commit {
    float* target = nullptr;
    WhenZero whenZero = WhenZero::StoreZero;
    float fallback = 0;
    float most = kNoLimit;  // larger values are stored as this
    // A value too wide for its picture shows as "%..." and reads as zero;
    // typing never leaves such a text, so the field still holds the target's
    // own value.
    bool overflowKeepsTarget = false;
};

struct Field {
    int number = 0;  // the screen's number for it, also its help topic
    int row = 0;
    int column = 0;  // the value's first cell; the highlight bar starts one before
    int width = 0;   // cells of the value
    Typing typing = Typing::Number;
    std::string_view picture = {};    // numeric fields
    std::optional<float> limit = {};  // the largest value that typing lets stand
    // When set, the field left behind is shown bright while its value differs
    // from this one and grey while it is the same.
    std::optional<float> reference = {};
    Commit commit = {};
};

// Where the fields of the entry screens stand: row, first value column,
// width in cells, and the largest value typing lets stand (0: no limit).
// Numbered 1 to 43; the number is also the field's help topic.
struct FieldPlace {
    int row;
    int column;
    int width;
    float limit;
};
const FieldPlace& fieldPlace(int number);

// Fields of the field table.
Field numberField(int number, std::string_view picture, Commit commit = {});
Field textField(int number);
Field codedField(int number);

// Prints labels one under the other from a row, each ending in the same column.
void printLabels(Program& program, int row, int lastColumn, std::initializer_list<std::string_view> labels);

// The working values of a form: the screen that owns the form keeps them.
struct FormValues {
    int currentField = 0;
    int previousField = 0;  // where the highlight stood when the key being handled was read
    std::string typedText;
    std::string fieldText;  // the cells last read back
};

// How the field that the highlight leaves is drawn again.
struct LeftBehind {
    int foreground = 15;
    bool throughPicture = false;  // a numeric field is printed again through its picture
};

// What the form does after a screen's key handler has run.
enum class Next { ReadKey, Leave };

class Form {
public:
    Form(Program& program, KeyVariant keys, std::vector<Field> fields, FormValues& values, LeftBehind leftBehind = {});

    const Field& field(int number) const;
    int firstField() const { return fields_.front().number; }
    int lastField() const { return fields_.back().number; }
    int current() const { return values_.currentField; }

    // Puts the highlight on a field of a freshly drawn screen.
    void startAt(int number);
    // Moves the highlight from the field it stands on.
    void goTo(int number);
    void goToPrevious();  // from the first field to the last
    void goToNext();      // from the last field to the first
    // Draws the field left behind in its normal colours and the bar on the current one.
    void moveHighlight();

    // Prints a value in a field: a number through the field's picture, a text as it stands.
    void show(int number, float value);
    void show(int number, std::string_view text);

    // The field's value cells as the screen shows them.
    std::string cells(int number) const;
    // Reads the cells into fieldText; their value, or nothing when they read as zero.
    std::optional<float> readFieldText(int number);
    // The absolute value a field reads as; 0 when it reads as zero.
    float readValue(int number);
    // Reads back every field with a target and stores it by its rules; false
    // when a field that must be given reads as zero.
    bool commit();

    // The key loop. Typing keys type into the current field; the key that
    // ends typing is handled next, before another is read. Movement keys move
    // the highlight; every other key goes to the screen's handler.
    void run(const std::function<Next(Key key)>& handleKey);

private:
    bool moveByKey(Key key);
    void typeIntoField();
    void echoTypedText(const Field& f);

    Program& program_;
    KeyVariant keys_;
    std::vector<Field> fields_;
    FormValues& values_;
    LeftBehind leftBehind_;
};

}  // namespace zanto
