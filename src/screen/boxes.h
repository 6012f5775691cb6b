// The four pop-up boxes: alert, notice, confirmation and help. Each saves the whole screen,
// draws in white and black on red, waits and puts the screen back.
#pragma once

#include <cstddef>
#include <string_view>

// The longest text a box shows; a longer one is cut to it.
inline constexpr std::size_t kBoxLineLimit = 30;

void AlertBox(std::string_view line1, std::string_view line2, std::string_view line3);
void NoticeBox(std::string_view line);
bool ConfirmBox(std::string_view line1, std::string_view line2, std::string_view line3,
                std::string_view line4, std::string_view line5);
void HelpBox(std::string_view line1, std::string_view line2, std::string_view line3,
             std::string_view line4, std::string_view line5, std::string_view line6,
             std::string_view line7, std::string_view line8);
