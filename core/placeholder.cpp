// Program core.
