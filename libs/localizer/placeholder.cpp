// Placeholder until tolvane_Brimora_Localizer is built.
