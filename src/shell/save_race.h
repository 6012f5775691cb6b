// The screens' save of the race in memory (Save Data, Enter Data's question and the exit's): the
// race kept in the archive and its dogs stored in the dog database, as one save.
#pragma once

// Sets DataSaved before it touches a file, as every save does; throws the run-time error of what
// failed.
void SaveRace();

// What the saves of the run know of the archive, given back: DisposeAll's last step, so that the
// exit's memory figures count none of it.
void ForgetArchive();
