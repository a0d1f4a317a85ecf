#pragma once

#include <string>

/** Where the maker's products keep their support files: $XDG_DATA_HOME/Varnel, by default
    ~/.local/share/Varnel. */
namespace QRVSupportFolderHelpers
{
    /** The root support folder of the maker. It is not created here. */
    std::string getSupportFolderRoot();

    /** The data home of the XDG base-directory rules: $XDG_DATA_HOME when it is an absolute path,
        else $HOME/.local/share. Empty when neither is usable. */
    std::string getDataHome();
}
