// Joins command-line parameters into one file name.
#include "app/CommandLine.h"

std::string commandline::joinedFileName(const std::vector<std::string>& parameters) {
    std::string name;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].empty()) break;
        if (i > 0) name += ' ';
        name += parameters[i];
    }
    return name;
}
