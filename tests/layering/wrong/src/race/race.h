// A header the check allows beside the wrong include.
#pragma once
