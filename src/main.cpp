// Starts the game; everything else lives in the libraries.
#include "platform/app/Application.h"
#include "scenes/GameScenes.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return cw::RunApplication(std::vector<std::string>(argv, argv + argc),
                              cubeway::scenes::CubewayGame());
}
