"""Asset generator of the game: geometry, levels, pictures, sheets, sounds, fonts, flags."""
