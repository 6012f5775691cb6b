// The seven typed editors behind the Edit of a Field. Each retypes the whole value: text kinds
// grow from the right edge, number and date kinds shift the digits into a fixed template from
// the right, like a calculator.
#pragma once

#include "fields/edit_keys.h"

class Field;

// Runs the editor of the field's Kind on its Caption, drawing inside the field in its highlight
// colours, and returns the key that ended the edit (KeyFilled when the field filled up). Dates
// and month/year values are checked on the way out; an impossible one is reset to its template
// with an alert.
EditKey RunEditor(Field& field);
